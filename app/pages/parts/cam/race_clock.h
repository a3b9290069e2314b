#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "engine/core/scheduler.h"

/// The race clock's arithmetic: race time that runs, pauses and resets, on the monotonic clock
/// camera frames are stamped with (the scheduler's `steadyNow`, virtual in tests). Because it
/// keeps every running interval, a frame's capture instant converts to race time exactly, pauses
/// included, however late the frame is handled. The clock view drives it; the camera views read
/// it for crossings.
class RaceClock {
 public:
  /// Runs on from the elapsed time; nothing when it already runs.
  void start(engine::SteadyTime now);
  /// Keeps the elapsed time and stops; nothing when it does not run.
  void pause(engine::SteadyTime now);
  /// Back to zero, stopped; the running intervals are forgotten.
  void reset();
  /// Race time at `now`, to the millisecond (what the clock shows).
  engine::Millis elapsed(engine::SteadyTime now) const;
  /// Race time at instant `t`; none when the clock was not running then (before the start, in a
  /// pause, after a reset).
  std::optional<std::chrono::nanoseconds> raceTimeAt(engine::SteadyTime t) const;
  bool running() const { return running_; }

  /// "mm:ss:mmm": whole minutes modulo 60, seconds modulo 60, milliseconds modulo 1000, so the
  /// text wraps to "00:00:000" after an hour.
  static QString format(engine::Millis elapsed);

 private:
  struct Interval {
    engine::SteadyTime from;
    engine::SteadyTime to;  // while running: unused
    std::chrono::nanoseconds raceTimeAtFrom;
  };
  bool running_ = false;
  std::vector<Interval> intervals_;      // in time order; the last is open while running
  std::chrono::nanoseconds elapsed_{0};  // race time when the last interval closed
};
