#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace standin {

/// A stop flag that sleeping threads can wait on: held requests and the live clock wake as
/// soon as the server stops.
class StopSignal {
 public:
  /// Waits `duration` or until stop; returns false when stopped.
  bool waitFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopped_; });
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
  }
  bool stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  mutable std::mutex mutex_;  // guards stopped_
  std::condition_variable wake_;
  bool stopped_ = false;
};

}  // namespace standin
