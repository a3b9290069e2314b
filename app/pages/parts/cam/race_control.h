#pragma once

#include <QString>
#include <functional>

#include "app/managers/event_manager.h"
#include "engine/core/scope.h"

namespace engine {
class EventBus;
}
struct SharedValues;

/// The operator's race commands, as the control panel's buttons and the page's keys give them.
///
/// START (`startOrStop` while not running) fires CamControlEvent(start) and marks the race started;
/// the first start since a restart leaves the track and clock to the countdown, a later one (a
/// resume) fires TrackMoveEvent(start) and switches detection on. STOP fires CamControlEvent(stop)
/// and TrackMoveEvent(stop). RESTART ends the race: it is no longer started,
/// CamControlEvent(restart) then TrackMoveEvent(restart), and START is a first start again.
/// FINISH leaves the page for "/video03" back to the boards; it is refused with a toast while a
/// race is started.
class RaceControl {
 public:
  static inline const QString kFinishRefused =
      QStringLiteral("请点击重置按钮，结束比赛后再退出页面");

  RaceControl(engine::Scheduler& scheduler, engine::EventBus& bus, SharedValues& values);
  RaceControl(const RaceControl&) = delete;
  RaceControl& operator=(const RaceControl&) = delete;

  void startOrStop();
  void restart();
  /// False when refused.
  bool finish();

  /// START was pressed and not yet STOP: the start button reads "STOP".
  bool running() const { return running_; }
  /// START was pressed since the last restart (the next START is a resume).
  bool startedOnce() const { return startedOnce_; }
  /// Told after `running()` or `startedOnce()` changed.
  void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 private:
  void onCamControl(ControlType type);
  void changed();

  engine::Scope scope_;
  engine::EventBus& bus_;
  SharedValues& values_;
  bool running_ = false;
  bool startedOnce_ = false;
  std::function<void()> onChanged_;
};
