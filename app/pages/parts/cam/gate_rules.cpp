#include "app/pages/parts/cam/gate_rules.h"

#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/cam_sound.h"
#include "app/untils/my_consts.h"

GateRules::GateRules(std::shared_ptr<UserVo> user, engine::Scope& scope)
    : user_(std::move(user)), scope_(&scope) {}

bool GateRules::detecting() const {
  return !finished_ && MyConsts::isAruco();
}

void GateRules::onIds(const std::vector<int>& ids) {
  if (!detecting() || ids.empty() || !user_) return;
  const auto aruco = DataModel::getArucoVoById(ids.front());
  if (!aruco) return;
  EventManager::eventBus().fire(ArucoEvent{aruco, user_});
  const QString gate = aruco->gate;
  if (lastGate_ == gate) return;
  lastGate_ = gate;
  if (gate == QStringLiteral("1")) {
    // Which sound the start gate plays depends on the laps the track map has counted, and the
    // track map counts a lap at this very crossing when it answers the event just fired. Its
    // answer runs first (the bus delivers on a posted turn), so the laps are read after it.
    scope_->post([this] { startGate(); });
    return;
  }
  marker();
}

void GateRules::startGate() {
  const int laps = user_->lapNum;
  if (laps == 0) {
    fristMarker();
  } else if (laps < MyConsts::lapCount()) {
    marker();
  } else {
    // The lap target is reached: this passage finishes the race for the pilot. The completed
    // laps stay on the record, so the ranking keeps a finished pilot ahead.
    finished_ = true;
    playCamSound(QStringLiteral("CompleteSound"));
  }
}

void GateRules::onCamControl(ControlType type) {
  if (type == ControlType::start) finished_ = false;
  if (type == ControlType::stop || type == ControlType::restart) lastGate_.reset();
}

void GateRules::marker() {
  playCooled(QStringLiteral("Marker"));
}

void GateRules::fristMarker() {
  playCooled(QStringLiteral("FristMarker"));
}

void GateRules::playCooled(const QString& sound) {
  if (soundCooling_) return;
  soundCooling_ = true;
  playCamSound(sound);
  scope_->after(kCooling, [this] { soundCooling_ = false; });
}
