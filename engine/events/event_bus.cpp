/*
 * Keeps one list of subscriptions per event type, in subscription order. A cancelled entry stays
 * in its list until the next snapshot of that type, so counting has to skip it.
 */
#include "engine/events/event_bus.h"

#include <algorithm>

namespace engine {

std::vector<EventBus::SubPtr> EventBus::snapshot(std::type_index type) {
  auto it = subs_.find(type);
  if (it == subs_.end()) return {};
  auto& list = it->second;
  std::erase_if(list, [](const SubPtr& s) { return s->state->cancelled.load(); });
  // Returned as a copy of shared pointers, so a listener added before delivery does not receive
  // the earlier event.
  return list;
}

Handle EventBus::subscribe(std::type_index type, std::function<void(const void*)> deliver) {
  auto sub = std::make_shared<Subscription>();
  sub->state = std::make_shared<CancelState>();
  sub->deliver = std::move(deliver);
  subs_[type].push_back(sub);
  return Handle(sub->state);
}

std::size_t EventBus::subscriptionCount() const {
  std::size_t n = 0;
  for (const auto& [type, list] : subs_)
    n += std::count_if(list.begin(), list.end(),
                       [](const SubPtr& s) { return !s->state->cancelled.load(); });
  return n;
}

}  // namespace engine
