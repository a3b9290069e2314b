/*
 * Turns the operator's commands into bus events and shared race flags. What a START does depends
 * on running_ and startedOnce_. Those are reset by the restart event heard back over the bus, so a
 * restart fired elsewhere has the same effect as the button here.
 */
#include "app/pages/parts/cam/race_control.h"

#include <QVariant>

#include "app/managers/router_manager.h"
#include "app/pages/parts/cam/cam_sound.h"
#include "app/state/shared_values.h"
#include "app/untils/my_consts.h"
#include "engine/events/event_bus.h"

RaceControl::RaceControl(engine::Scheduler& scheduler, engine::EventBus& bus, SharedValues& values)
    : scope_(scheduler), bus_(bus), values_(values) {
  // A restart from anywhere makes the next START a first start.
  scope_.adopt(
      bus_.on<CamControlEvent>([this](const CamControlEvent& e) { onCamControl(e.type); }));
}

void RaceControl::startOrStop() {
  playCamSound(QStringLiteral("BtnClick"));
  if (!running_) {
    bus_.fire(CamControlEvent{ControlType::start});
    values_.isRaceStarted = true;
    if (!startedOnce_) {
      // The page shows the countdown, which starts the track and the clock.
      startedOnce_ = true;
    } else {
      bus_.fire(TrackMoveEvent{ControlType::start});
      // RaceRules ignores a START while its race is under way, so a resume has to switch detection
      // back on here.
      values_.isAruco = true;
    }
  } else {
    bus_.fire(CamControlEvent{ControlType::stop});
    bus_.fire(TrackMoveEvent{ControlType::stop});
  }
  running_ = !running_;
  changed();
}

void RaceControl::restart() {
  // This is what lets finish() through. STOP leaves the flag set, so a paused race still keeps the
  // operator on the page.
  values_.isRaceStarted = false;
  playCamSound(QStringLiteral("BtnClick"));
  bus_.fire(CamControlEvent{ControlType::restart});
  bus_.fire(TrackMoveEvent{ControlType::restart});
}

bool RaceControl::finish() {
  if (values_.isRaceStarted) {
    MyConsts::showOkToast(kFinishRefused);
    return false;
  }
  playCamSound(QStringLiteral("Finish"));
  values_.isOnBoards = true;
  bus_.fire(CamControlEvent{ControlType::finish});
  RouterManager::toNamed(QStringLiteral("/video03"),
                         QVariantList{values_.currentCompetitionId, QVariant()});
  return true;
}

void RaceControl::onCamControl(ControlType type) {
  // Other types need nothing here, as startOrStop updates the flags itself.
  if (type != ControlType::restart) return;
  running_ = false;
  startedOnce_ = false;
  changed();
}

void RaceControl::changed() {
  if (onChanged_) onChanged_();
}
