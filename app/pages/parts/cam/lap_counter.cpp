#include "app/pages/parts/cam/lap_counter.h"

#include <algorithm>

using std::chrono::nanoseconds;

namespace {

// A lap seen to begin again (start/finish missed) must come back to one of its first gates.
constexpr int kFirstGatesOfALap = 3;

// The gate's number, or none when the label is not a whole decimal number.
std::optional<int> passageGateNumber(const QString& label) {
  bool ok = false;
  const int n = label.trimmed().toInt(&ok, 10);
  return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

QString lapFlagText(LapFlag flag) {
  switch (flag) {
    case LapFlag::shortLap:
      return QStringLiteral("short");
    case LapFlag::estimated:
      return QStringLiteral("estimated");
    case LapFlag::none:
      break;
  }
  return {};
}

std::optional<nanoseconds> LapCounter::sectorTime(int gate) const {
  const auto it = sectors_.find(gate);
  if (it == sectors_.end() || it->second.empty()) return std::nullopt;
  std::vector<nanoseconds> times = it->second;
  std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
  return times[times.size() / 2];
}

LapRecord LapCounter::countLap(nanoseconds crossing, LapFlag flag) {
  ++counted_;
  LapRecord record{counted_, crossing - lapStart_, crossing, flag};
  records_.push_back(record);
  lapStart_ = crossing;
  lapStartMeasured_ = flag == LapFlag::none;
  lastGate_ = 1;
  lastGateAt_ = crossing;
  return record;
}

PassageOutcome LapCounter::onPassage(const QString& label, nanoseconds crossing) {
  PassageOutcome outcome;
  const std::optional<int> gate = passageGateNumber(label);
  if (!gate || *gate < 1 || *gate > std::max(1, settings_.gateCount)) {
    outcome.kind = PassageOutcome::Kind::unknownGate;
    return outcome;
  }
  if (finished()) {
    outcome.kind = PassageOutcome::Kind::afterFinish;
    return outcome;
  }

  if (*gate == 1) {
    if (!holeshot_) {
      holeshot_ = crossing;
      lapStart_ = crossing;
      lapStartMeasured_ = true;
      lastGate_ = 1;
      lastGateAt_ = crossing;
      records_.push_back(LapRecord{0, crossing, crossing, LapFlag::none});
      outcome.kind = PassageOutcome::Kind::holeshot;
      outcome.laps.push_back(records_.back());
      return outcome;
    }
    if (crossing - lapStart_ < settings_.minLap) {
      records_.push_back(
          LapRecord{counted_ + 1, crossing - lapStart_, crossing, LapFlag::shortLap});
      outcome.kind = PassageOutcome::Kind::shortLap;
      outcome.laps.push_back(records_.back());
      return outcome;
    }
    outcome.laps.push_back(countLap(crossing, LapFlag::none));
    outcome.kind = finished() ? PassageOutcome::Kind::finished : PassageOutcome::Kind::lap;
    return outcome;
  }

  // An intermediate gate.
  outcome.kind = PassageOutcome::Kind::gate;
  if (!holeshot_) {
    // On the course without a holeshot read: the lap began at the start.
    holeshot_ = nanoseconds(0);
    lapStart_ = nanoseconds(0);
    lapStartMeasured_ = false;
    records_.push_back(LapRecord{0, nanoseconds(0), nanoseconds(0), LapFlag::estimated});
    outcome.laps.push_back(records_.back());
  } else {
    // Back at the first gates of the lap after reaching the last ones: the pilot went round and
    // the start/finish marker was missed. (A gate seen again mid-lap, e.g. across the track, is
    // no new lap.) The missed crossing lies between the last gate of the lap and this one; the
    // pilot's own sector time to this gate places it, when known.
    const bool wrapped =
        *gate < lastGate_ && *gate <= kFirstGatesOfALap && lastGate_ >= settings_.gateCount - 1;
    if (wrapped && crossing - lapStart_ >= settings_.minLap) {
      nanoseconds estimate = lastGateAt_ + (crossing - lastGateAt_) / 2;
      if (const auto sector = sectorTime(*gate))
        estimate = std::clamp(crossing - *sector, lastGateAt_, crossing);
      if (estimate - lapStart_ < settings_.minLap) estimate = lapStart_ + settings_.minLap;
      if (estimate <= crossing) {
        outcome.laps.push_back(countLap(estimate, LapFlag::estimated));
        if (finished()) {
          outcome.kind = PassageOutcome::Kind::finished;
          return outcome;
        }
      }
    }
  }
  if (lapStartMeasured_ && *gate > lastGate_) sectors_[*gate].push_back(crossing - lapStart_);
  if (*gate > lastGate_) lastGate_ = *gate;
  lastGateAt_ = crossing;
  return outcome;
}
