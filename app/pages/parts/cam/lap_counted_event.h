#pragma once

#include <memory>

class UserVo;

/// A pilot's track animation counted a lap: its lap count rose to `lap`. Fired on the event bus
/// so the race record and the rank switcher learn of it without holding the animation.
struct LapCountedEvent {
  std::shared_ptr<UserVo> user;
  int lap = 0;
  /// The lap target when it was counted; `lap == lapTarget` means the pilot finished.
  int lapTarget = 0;
};
