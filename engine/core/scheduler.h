#pragma once

#include <chrono>
#include <functional>

#include "engine/core/handle.h"
#include "engine/core/steady_time.h"

namespace engine {

using Millis = std::chrono::milliseconds;
using Task = std::function<void()>;

/// The one source of time for application code: delays, periods, animation ticks and deferred
/// deliveries all go through it. Tasks run on the UI thread.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  /// Milliseconds since the scheduler started.
  virtual Millis now() const = 0;
  /// The instant now on the clock camera frames are stamped with (monotonic; virtual in tests,
  /// where it moves with `now`).
  virtual SteadyTime steadyNow() const = 0;
  /// Runs `fn` on a later turn of the loop (never inside this call).
  Handle post(Task fn) { return schedule(Millis(0), Millis(0), std::move(fn)); }
  /// Runs `fn` once after `delay`.
  Handle after(Millis delay, Task fn) { return schedule(delay, Millis(0), std::move(fn)); }
  /// Runs `fn` every `period`, first after one period.
  Handle every(Millis period, Task fn) { return schedule(period, period, std::move(fn)); }
  /// Thread-safe: queues `fn` to run on the UI thread. Used to hand results back from workers.
  virtual void postFromAnyThread(Task fn) = 0;
  /// Tasks scheduled and not yet run or cancelled (periodic ones count once).
  virtual std::size_t pendingCount() const = 0;

 protected:
  /// `period` zero means a one-shot task.
  virtual Handle schedule(Millis delay, Millis period, Task fn) = 0;
};

}  // namespace engine
