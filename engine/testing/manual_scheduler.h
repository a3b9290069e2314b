#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "engine/core/scheduler.h"

namespace engine {

/// Virtual time for tests: nothing runs until `advance`, which runs every task that falls due in
/// time order (FIFO among equal times), including tasks that tasks schedule.
class ManualScheduler : public Scheduler {
 public:
  ManualScheduler() = default;
  ~ManualScheduler() override;
  /// Virtual steady time starts at an hour (so that "unknown", zero, is never a real instant).
  static constexpr SteadyTime kSteadyOrigin = std::chrono::hours(1);

  Millis now() const override { return now_; }
  SteadyTime steadyNow() const override { return kSteadyOrigin + now_; }
  void postFromAnyThread(Task fn) override;
  std::size_t pendingCount() const override;

  /// Moves virtual time forward by `d`, running everything due up to the new time.
  void advance(Millis d);
  /// Runs what is due now (posted tasks included) without moving time.
  void runPending() { advance(Millis(0)); }
  /// Waits (real time, bounded by `limit`) until another thread has posted something, then runs
  /// it; for tests whose work happens on real worker threads. Returns false on time-out.
  bool waitForPosted(std::chrono::milliseconds limit = std::chrono::seconds(10));

 protected:
  Handle schedule(Millis delay, Millis period, Task fn) override;

 private:
  struct Entry {
    Millis period;
    Task fn;
    Handle handle;
  };
  using Key = std::pair<Millis, std::uint64_t>;  // due time, sequence number

  void drainInbox();

  Millis now_{0};
  std::uint64_t seq_ = 0;
  std::map<Key, Entry> queue_;

  mutable std::mutex inboxMutex_;
  std::condition_variable inboxCv_;
  std::deque<Task> inbox_;  // guarded by inboxMutex_
};

}  // namespace engine
