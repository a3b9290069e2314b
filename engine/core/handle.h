#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace engine {

/// Shared state behind a cancellable handle: a flag plus an optional hook that frees resources.
struct CancelState {
  std::atomic<bool> cancelled{false};
  std::function<void()> onCancel;  // UI thread only
};

/// A cancellable handle to a scheduled task or a subscription. Copies share one state; cancelling
/// twice, or after the owner is gone, is harmless.
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::shared_ptr<CancelState> state) : state_(std::move(state)) {}

  /// Stops the task or subscription; a queued run that has not started yet does nothing.
  void cancel() const;
  /// True while the handle refers to something not yet cancelled.
  bool active() const { return state_ && !state_->cancelled.load(); }
  const std::shared_ptr<CancelState>& state() const { return state_; }

 private:
  std::shared_ptr<CancelState> state_;
};

}  // namespace engine
