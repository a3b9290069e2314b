#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/scheduler.h"

namespace engine {

/// Broadcast bus: `fire` hands an event to the subscriptions of its type that exist at that
/// moment; they run later on the UI thread, in subscription order, never inside `fire`. An event
/// fired while nobody listens is lost.
class EventBus {
 public:
  explicit EventBus(Scheduler& scheduler) : scheduler_(&scheduler) {}

  template <class Event>
  void fire(Event event) {
    auto targets = snapshot(typeid(Event));
    if (targets.empty()) return;
    auto shared = std::make_shared<const Event>(std::move(event));
    scheduler_->post([targets = std::move(targets), shared] {
      for (auto& s : targets)
        if (!s->state->cancelled) s->deliver(shared.get());
    });
  }

  /// Subscribes `listener` to events of type `Event`; cancel the handle to unsubscribe.
  template <class Event>
  Handle on(std::function<void(const Event&)> listener) {
    return subscribe(typeid(Event), [listener = std::move(listener)](const void* e) {
      listener(*static_cast<const Event*>(e));
    });
  }

  /// Live subscriptions of all types (for tests that check views clean up).
  std::size_t subscriptionCount() const;

 private:
  struct Subscription {
    std::shared_ptr<CancelState> state;
    std::function<void(const void*)> deliver;
  };
  using SubPtr = std::shared_ptr<Subscription>;

  std::vector<SubPtr> snapshot(std::type_index type);
  Handle subscribe(std::type_index type, std::function<void(const void*)> deliver);

  Scheduler* scheduler_;
  std::unordered_map<std::type_index, std::vector<SubPtr>> subs_;
};

}  // namespace engine
