#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/scheduler.h"

namespace engine {

/// Owns the timers and subscriptions of one view. Closing it (or destroying it) cancels them all,
/// so a delayed step that falls due after the view closed does nothing.
class Scope {
 public:
  explicit Scope(Scheduler& scheduler)
      : scheduler_(&scheduler), open_(std::make_shared<CancelState>()) {}
  ~Scope() { close(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Scheduler& scheduler() const { return *scheduler_; }
  Handle post(Task fn) { return adopt(scheduler_->post(std::move(fn))); }
  Handle after(Millis delay, Task fn) { return adopt(scheduler_->after(delay, std::move(fn))); }
  Handle every(Millis period, Task fn) { return adopt(scheduler_->every(period, std::move(fn))); }

  /// Takes ownership of any handle (a bus subscription, a task made elsewhere).
  Handle adopt(Handle h);
  /// Wraps `fn` so that it runs only while this scope is open: for callbacks that cannot be
  /// cancelled (a service answer), which then do nothing once the view closed or went. The
  /// wrapper may outlive the scope. UI thread only.
  template <class Fn>
  auto guard(Fn fn) const {
    return [open = open_, fn = std::move(fn)](auto&&... args) {
      if (!open->cancelled.load()) fn(std::forward<decltype(args)>(args)...);
    };
  }
  /// Cancels everything owned; later calls still work (a closed scope refuses nothing but keeps
  /// nothing alive past the next close).
  void close();
  bool closed() const { return closed_; }

 private:
  void prune();

  Scheduler* scheduler_;
  std::vector<Handle> handles_;
  std::shared_ptr<CancelState> open_;  // cancelled when the scope closes
  bool closed_ = false;
};

}  // namespace engine
