#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/managers/event_manager.h"

class RaceBook;
class UserVo;
struct GatePassageEvent;
struct SharedValues;

/// The camera page's race, as the controls drive it: the first START of a race shows the start
/// countdown and switches marker detection on; STOP (only once started) hides the countdown and
/// switches detection off; RESTART and FINISH end the race — detection off, the race closed and
/// its record saved. A passage of one of the page's pilots goes into the book; other pilots'
/// passages are not this race's.
class RaceRules {
 public:
  using Pilots = std::vector<std::shared_ptr<UserVo>>;

  /// `showCountdown(true/false)` shows or removes the start countdown.
  RaceRules(SharedValues& values, RaceBook& book, std::function<void(bool)> showCountdown);

  void setPilots(Pilots pilots) { pilots_ = std::move(pilots); }
  void onCamControl(ControlType type);
  void onGatePassage(const GatePassageEvent& event);
  /// The page stops racing (left or covered): the countdown goes, detection goes off if this
  /// race switched it on, and the race so far is closed and saved.
  void end();

  /// START was pressed since the last RESTART or FINISH.
  bool started() const { return started_; }

 private:
  SharedValues& values_;
  RaceBook& book_;
  std::function<void(bool)> showCountdown_;
  Pilots pilots_;
  bool started_ = false;
};
