#pragma once

#include <memory>
#include <optional>

#include "app/pages/parts/cam/gate_passages.h"
#include "app/pages/parts/cam/lap_counter.h"

class UserVo;

/// A pilot's lap was counted at a start/finish passage (or estimated, the marker missed): the
/// lap count rose to `lap`. Fired on the event bus so the race record, the rank switcher and the
/// track map learn of it without holding the camera view.
struct LapCountedEvent {
  std::shared_ptr<UserVo> user;
  int lap = 0;
  /// The lap target when it was counted; `lap == lapTarget` means the pilot finished.
  int lapTarget = 0;
  /// The lap as recorded: lap time, crossing in race time, flag.
  LapRecord record;
};

/// A gate passage of a pilot's camera ended: what it was and what it meant for the race. Every
/// passage is announced, counted or not, so the race journal misses none.
struct GatePassageEvent {
  std::shared_ptr<UserVo> user;
  GatePassage passage;
  /// The crossing in race time; none when the race clock was not running then.
  std::optional<std::chrono::nanoseconds> raceTime;
  PassageOutcome outcome;
};
