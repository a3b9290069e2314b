#pragma once

#include <QString>

#include "engine/core/scheduler.h"

/// The race clock's arithmetic: elapsed race time that runs, pauses and resets, read against the
/// scheduler's time. The clock view drives it; the race record reads it for lap times.
class RaceClock {
 public:
  /// Runs on from the elapsed time; nothing when it already runs.
  void start(engine::Millis now);
  /// Keeps the elapsed time and stops; nothing when it does not run.
  void pause(engine::Millis now);
  /// Back to zero, stopped.
  void reset();
  engine::Millis elapsed(engine::Millis now) const;
  bool running() const { return running_; }

  /// "mm:ss:mmm": whole minutes modulo 60, seconds modulo 60, milliseconds modulo 1000, so the
  /// text wraps to "00:00:000" after an hour.
  static QString format(engine::Millis elapsed);

 private:
  bool running_ = false;
  engine::Millis startedAt_{0};  // scheduler time at which elapsed was zero, while running
  engine::Millis elapsed_{0};    // while paused
};
