#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

/// A value whose observers are told when it changes (views redraw on it).
template <class T>
class Observable {
 public:
  explicit Observable(T initial = T{}) : value_(std::move(initial)) {}

  const T& get() const { return value_; }
  /// Sets the value; observers run (synchronously) only when it differs.
  void set(T v) {
    if (v == value_) return;
    value_ = std::move(v);
    auto observers = observers_;
    for (auto& o : observers)
      if (!o.state->cancelled) o.fn(value_);
    std::erase_if(observers_, [](const Entry& e) { return e.state->cancelled.load(); });
  }
  /// Observes changes; cancel the handle to stop.
  Handle observe(std::function<void(const T&)> fn) {
    auto state = std::make_shared<CancelState>();
    observers_.push_back({state, std::move(fn)});
    return Handle(state);
  }

 private:
  struct Entry {
    std::shared_ptr<CancelState> state;
    std::function<void(const T&)> fn;
  };
  T value_;
  std::vector<Entry> observers_;
};

}  // namespace engine
