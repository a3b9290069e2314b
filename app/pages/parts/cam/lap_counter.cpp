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

std::optional<nanoseconds> LapCounter::median(const SectorTimes& sectors, int gate) {
  const auto it = sectors.find(gate);
  if (it == sectors.end() || it->second.empty()) return std::nullopt;
  std::vector<nanoseconds> times = it->second;
  std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
  return times[times.size() / 2];
}

std::optional<nanoseconds> LapCounter::usualLapTime() const {
  SectorTimes laps;
  for (const LapRecord& r : records_)
    if (r.lap > 0 && r.flag == LapFlag::none) laps[0].push_back(r.lapTime);
  return median(laps, 0);
}

LapRecord LapCounter::countLap(nanoseconds crossing, LapFlag flag) {
  ++counted_;
  LapRecord record{counted_, crossing - lapStart_, crossing, flag};
  records_.push_back(record);
  lapStart_ = crossing;
  lapStartMeasured_ = flag == LapFlag::none;
  lastGate_ = 1;
  lapGates_.clear();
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
      lapGates_.clear();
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
    // The pilot reached the end of the lap and the line was read: measured closing sectors.
    if (lastGate_ >= settings_.gateCount - 1)
      for (const auto& [passed, at] : lapGates_) closingSectors_[passed].push_back(crossing - at);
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
    // pilot's own sector times place it, when known.
    bool wrapped =
        *gate < lastGate_ && *gate <= kFirstGatesOfALap && lastGate_ >= settings_.gateCount - 1;
    // Half as long again as the pilot's usual lap after the lap began, a gate no further than
    // the lap's furthest one means the same: the line and the gates around it were all missed.
    if (const auto usual = usualLapTime(); usual && *gate <= lastGate_)
      wrapped = wrapped || crossing - lapStart_ >= *usual * 3 / 2;
    if (wrapped && crossing - lapStart_ >= settings_.minLap) {
      // The sector from the lap's last gate to the line is short and flown the same way every
      // lap; the one from the line to the next gate is longer and takes circle-backs and slow
      // restarts. So the first places the crossing best, the second when the first is unknown.
      const auto last = lapGates_.find(lastGate_);
      const nanoseconds lastAt = last != lapGates_.end() ? last->second : lapStart_;
      nanoseconds estimate = lastAt + (crossing - lastAt) / 2;
      if (const auto closing = median(closingSectors_, lastGate_))
        estimate = std::clamp(lastAt + *closing, lastAt, crossing);
      else if (const auto sector = median(sectors_, *gate))
        estimate = std::clamp(crossing - *sector, lastAt, crossing);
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
  lapGates_.try_emplace(*gate, crossing);
  return outcome;
}
