#include "app/pages/parts/cam/gate_rules.h"

#include <algorithm>

#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/cam_sound.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {

std::chrono::nanoseconds& minLapSetting() {
  static std::chrono::nanoseconds minLap = std::chrono::seconds(5);
  return minLap;
}

// The gates of the track: one per track point but the lap's end; without a track, the highest
// gate number of the marker table.
int gateCount() {
  if (const auto& title = DataModel::titleVo(); title && title->trackPoints.size() >= 3)
    return int(title->trackPoints.size()) - 1;
  int count = 1;
  for (const auto& aruco : DataModel::arucoVos) {
    bool ok = false;
    const int n = aruco->gate.toInt(&ok);
    if (ok) count = std::max(count, n);
  }
  return count;
}

GatePassages::Settings& passageSetting() {
  static GatePassages::Settings settings;
  return settings;
}

}  // namespace

GatePassages::Settings GateRules::passageSettings() {
  return passageSetting();
}

void GateRules::setPassageSettings(GatePassages::Settings settings) {
  passageSetting() = settings;
}

std::chrono::nanoseconds GateRules::minLapTime() {
  return minLapSetting();
}

void GateRules::setMinLapTime(std::chrono::nanoseconds minLap) {
  minLapSetting() = std::max(std::chrono::nanoseconds(0), minLap);
}

GateRules::GateRules(std::shared_ptr<UserVo> user, engine::Scope& scope,
                     std::shared_ptr<const RaceClock> clock, GatePassages::Settings passages)
    : user_(std::move(user)),
      scope_(&scope),
      clock_(std::move(clock)),
      passages_(passages),
      laps_(lapSettings()) {}

LapCounter::Settings GateRules::lapSettings() const {
  return LapCounter::Settings{minLapTime(), gateCount(), MyConsts::lapCount()};
}

bool GateRules::detecting() const {
  return !finished_ && MyConsts::isAruco();
}

void GateRules::onFrame(engine::SteadyTime captureTime, const std::vector<MarkerRead>& markers) {
  if (!user_ || finished_) return;
  std::vector<GateSighting> sightings;
  for (const MarkerRead& marker : markers) {
    // Ids outside the gate table (a decoy, another track's marker) are no gate.
    if (const auto aruco = DataModel::getArucoVoById(marker.id))
      sightings.push_back(GateSighting{aruco->gate, marker.id, marker.side});
  }
  lastFrame_.emplace(captureTime, scope_->scheduler().steadyNow());
  onPassages(passages_.onFrame(captureTime, sightings));
}

void GateRules::flush(engine::SteadyTime now) {
  if (!user_ || finished_ || !lastFrame_) return;
  const auto [captured, came] = *lastFrame_;
  onPassages(passages_.flush(captured + std::max(engine::SteadyTime(0), now - came)));
}

void GateRules::onPassages(const std::vector<GatePassage>& ended) {
  for (const GatePassage& passage : ended) {
    if (finished_) break;
    onPassage(passage);
  }
}

void GateRules::onPassage(const GatePassage& passage) {
  const auto aruco = DataModel::getArucoVoById(passage.markerId);
  if (!aruco) return;
  GatePassageEvent event{user_, passage, std::nullopt, {}};
  const auto raceTime = clock_ ? clock_->raceTimeAt(passage.crossing) : std::nullopt;
  if (!raceTime) {
    // Crossed while the race clock was not running (before the start, in a pause): noted, never
    // counted.
    event.outcome.kind = PassageOutcome::Kind::outsideRace;
    engine::logLine(
        "gatePassage",
        QStringLiteral("%1 gate %2 outside race time").arg(user_->nickname, passage.gate));
    EventManager::eventBus().fire(std::move(event));
    return;
  }
  event.raceTime = raceTime;
  event.outcome = laps_.onPassage(passage.gate, *raceTime);
  auto& bus = EventManager::eventBus();
  if (event.outcome.kind == PassageOutcome::Kind::outOfOrder) {
    // Crossed before the lap it would belong to began: journalled, the track map stays.
    engine::logLine(
        "gatePassage",
        QStringLiteral("%1 gate %2 out of crossing order").arg(user_->nickname, passage.gate));
    bus.fire(std::move(event));
    return;
  }
  lastGate_ = passage.gate;
  bus.fire(ArucoEvent{aruco, user_});
  const PassageOutcome outcome = event.outcome;
  bus.fire(std::move(event));

  for (const LapRecord& lap : outcome.laps) {
    if (lap.lap == 0 || !lap.counted()) continue;
    user_->lapNum = lap.lap;
    bus.fire(LapCountedEvent{user_, lap.lap, laps_.settings().lapTarget, lap});
  }
  using Kind = PassageOutcome::Kind;
  switch (outcome.kind) {
    case Kind::holeshot:
      playCooled(QStringLiteral("FristMarker"));
      break;
    case Kind::gate:
    case Kind::lap:
      playCooled(QStringLiteral("Marker"));
      break;
    case Kind::finished:
      // The lap target is reached: the pilot's race is over. The completed laps stay on the
      // record, so the ranking keeps a finished pilot ahead.
      finished_ = true;
      playCamSound(QStringLiteral("CompleteSound"));
      break;
    case Kind::shortLap:
    case Kind::afterFinish:
    case Kind::unknownGate:
    case Kind::outsideRace:
    case Kind::outOfOrder:
      break;
  }
}

void GateRules::onCamControl(ControlType type) {
  switch (type) {
    case ControlType::start:
      finished_ = false;
      // The lap target may have changed before this start; laps counted so far stay.
      laps_.setLapTarget(MyConsts::lapCount());
      break;
    case ControlType::stop:
      // Passages crossed before the pause still count; nothing is seen during it.
      onPassages(passages_.closeAll());
      lastGate_.reset();
      break;
    case ControlType::restart:
      passages_.reset();
      lastFrame_.reset();
      laps_ = LapCounter(lapSettings());
      lastGate_.reset();
      finished_ = false;
      break;
    case ControlType::finish:
      break;
  }
}

void GateRules::playCooled(const QString& sound) {
  if (soundCooling_) return;
  soundCooling_ = true;
  playCamSound(sound);
  scope_->after(kCooling, [this] { soundCooling_ = false; });
}
