#include "app/pages/parts/cam/lap_counter.h"

#include <algorithm>
#include <cmath>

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
    case LapFlag::lateHoleshot:
      return QStringLiteral("late holeshot");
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
  lapStartMeasured_ = flag != LapFlag::estimated;
  beginLapWith({});
  return record;
}

void LapCounter::beginLapWith(const Passed& passed) {
  lastGate_ = 1;
  lapGates_.clear();
  lapPassages_.clear();
  for (const auto& [gate, at] : passed) notePassage(gate, at);
}

void LapCounter::notePassage(int gate, nanoseconds crossing) {
  if (lapStartMeasured_ && gate > lastGate_) sectors_[gate].push_back(crossing - lapStart_);
  if (gate > lastGate_) lastGate_ = gate;
  lapGates_.try_emplace(gate, crossing);
  lapPassages_.emplace_back(gate, crossing);
}

void LapCounter::noteClosingSectors(nanoseconds lineCrossing) {
  // The pilot reached the end of the lap and the line was read: measured closing sectors.
  if (lastGate_ < settings_.gateCount - 1) return;
  for (const auto& [passed, at] : lapGates_) closingSectors_[passed].push_back(lineCrossing - at);
}

nanoseconds LapCounter::missedCrossing(int furthest, nanoseconds before, int gate,
                                       nanoseconds after) const {
  // The sector from the lap's last gate to the line is short and flown the same way every lap;
  // the one from the line to the next gate is longer and takes circle-backs and slow restarts.
  // So the first places the crossing best, the second when the first is unknown. The closing
  // sector is taken in the proportion of this lap's pace: the time from its measured start to
  // its last gate against the pilot's usual time for it (within a quarter either way).
  if (const auto closing = median(closingSectors_, furthest)) {
    double pace = 1;
    if (const auto usual = median(sectors_, furthest);
        lapStartMeasured_ && usual && *usual > nanoseconds(0) && before > lapStart_)
      pace = std::clamp(double((before - lapStart_).count()) / double(usual->count()), 0.8, 1.25);
    const nanoseconds scaled(std::llround(double(closing->count()) * pace));
    return std::clamp(before + scaled, before, after);
  }
  if (const auto sector = median(sectors_, gate)) return std::clamp(after - *sector, before, after);
  return before + (after - before) / 2;
}

void LapCounter::startAt(nanoseconds crossing, LapFlag flag, PassageOutcome& outcome) {
  if (!lapPassages_.empty()) {
    // Gates were passed since the start. Step back from the first of them to the line by the
    // mean sector between it and this crossing: a line after the start means the holeshot was
    // crossed there unread, a line well before it that the pilot was on the course already.
    const auto [first, firstAt] = lapPassages_.front();
    const nanoseconds sector = (crossing - firstAt) / std::max(1, settings_.gateCount + 1 - first);
    const nanoseconds line = firstAt - sector * (first - 1);
    const nanoseconds holeshot = std::max(nanoseconds(0), line);
    if (line >= -sector / 2 && crossing > holeshot && crossing - holeshot >= settings_.minLap) {
      holeshot_ = holeshot;
      lapStart_ = holeshot;
      lapStartMeasured_ = false;
      records_.push_back(LapRecord{0, holeshot, holeshot, LapFlag::estimated});
      outcome.laps.push_back(records_.back());
      if (flag == LapFlag::none) noteClosingSectors(crossing);
      outcome.laps.push_back(countLap(crossing, flag));
      return;
    }
  }
  holeshot_ = crossing;
  lapStart_ = crossing;
  lapStartMeasured_ = flag == LapFlag::none;
  holeshotFirstSeen_ = lapPassages_.empty() && flag == LapFlag::none;
  beginLapWith({});
  records_.push_back(LapRecord{0, crossing, crossing, flag});
  outcome.laps.push_back(records_.back());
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
  // Passages come in crossing order; one that does not (it was reported late) cannot be placed
  // in a lap already begun, and a start/finish crossing at the lap's start would end a lap of no
  // time.
  if (holeshot_ && (crossing < lapStart_ || (*gate == 1 && crossing == lapStart_))) {
    outcome.kind = PassageOutcome::Kind::outOfOrder;
    return outcome;
  }

  if (*gate == 1) {
    if (!holeshot_) {
      startAt(crossing, LapFlag::none, outcome);
      outcome.kind = outcome.laps.size() == 1 ? PassageOutcome::Kind::holeshot
                     : finished()             ? PassageOutcome::Kind::finished
                                              : PassageOutcome::Kind::lap;
      return outcome;
    }
    if (crossing - lapStart_ < settings_.minLap) {
      records_.push_back(
          LapRecord{counted_ + 1, crossing - lapStart_, crossing, LapFlag::shortLap});
      outcome.kind = PassageOutcome::Kind::shortLap;
      outcome.laps.push_back(records_.back());
      return outcome;
    }
    // Read later after the lap's last gate than the pilot's time from it to the line allows (by
    // a fifth and 0.3 s, more than a lap's sectors vary): the line was crossed unread, and this
    // is a pass after circling back through it. The lap ends where the pilot's times put the
    // line; this pass is recorded as short. Not on the lap that finishes the race: a pilot who
    // crashed after the last gate and crosses the line seconds later looks the same, and must not
    // finish before the pilots who crossed in the meantime.
    const bool finishingLap = settings_.lapTarget > 0 && counted_ + 1 >= settings_.lapTarget;
    if (const auto closing = median(closingSectors_, settings_.gateCount);
        closing && lastGate_ == settings_.gateCount && !finishingLap) {
      const nanoseconds lastAt = lapGates_.at(lastGate_);
      const nanoseconds estimate = missedCrossing(lastGate_, lastAt, 1, crossing);
      if (crossing - lastAt > *closing * 6 / 5 + std::chrono::milliseconds(300) &&
          estimate > lapStart_ && estimate - lapStart_ >= settings_.minLap && estimate < crossing) {
        outcome.laps.push_back(countLap(estimate, LapFlag::estimated));
        if (finished()) {
          outcome.kind = PassageOutcome::Kind::finished;
          return outcome;
        }
        records_.push_back(
            LapRecord{counted_ + 1, crossing - lapStart_, crossing, LapFlag::shortLap});
        outcome.laps.push_back(records_.back());
        outcome.kind = PassageOutcome::Kind::lap;
        return outcome;
      }
    }
    // Half as long again as the pilot's usual lap, and the lap went round (a gate no further
    // than one passed before it): the line was crossed unread between them, and the gates around
    // it too, or a gate seen again would have counted the lap already.
    if (const auto usual = usualLapTime(); usual && crossing - lapStart_ >= *usual * 3 / 2) {
      int furthest = 1;
      nanoseconds furthestAt = lapStart_;
      for (std::size_t i = 0; i < lapPassages_.size(); ++i) {
        const auto [passed, at] = lapPassages_[i];
        if (furthest > 1 && passed <= furthest) {
          const nanoseconds estimate = missedCrossing(furthest, furthestAt, passed, at);
          // A line the pilot's times put within the minimum lap time of either end was not
          // crossed there: no lap is made up at the minimum.
          if (estimate > at || estimate <= lapStart_ || estimate - lapStart_ < settings_.minLap ||
              crossing <= estimate || crossing - estimate < settings_.minLap)
            break;
          const Passed after(lapPassages_.begin() + std::ptrdiff_t(i), lapPassages_.end());
          outcome.laps.push_back(countLap(estimate, LapFlag::estimated));
          if (finished()) {
            outcome.kind = PassageOutcome::Kind::finished;
            return outcome;
          }
          beginLapWith(after);
          break;
        }
        if (passed > furthest) {
          furthest = passed;
          furthestAt = at;
        }
      }
    }
    noteClosingSectors(crossing);
    // Lap 1 from a holeshot read with nothing before it, later after the start than a quarter
    // more than a mean sector of this lap (the start lies behind the line, nearer than a gate
    // is to the next): a crossing before it may have gone unread.
    LapFlag flag = LapFlag::none;
    if (counted_ == 0 && outcome.laps.empty() && holeshotFirstSeen_ &&
        lapStart_ * 4 * std::max(1, settings_.gateCount) > (crossing - lapStart_) * 5)
      flag = LapFlag::lateHoleshot;
    outcome.laps.push_back(countLap(crossing, flag));
    outcome.kind = finished() ? PassageOutcome::Kind::finished : PassageOutcome::Kind::lap;
    return outcome;
  }

  // An intermediate gate.
  outcome.kind = PassageOutcome::Kind::gate;
  // Back at the first gates of the lap after reaching the last ones: the pilot went round and
  // the start/finish marker was missed. (A gate seen again mid-lap, e.g. across the track, is
  // no new lap.)
  bool wrapped =
      *gate < lastGate_ && *gate <= kFirstGatesOfALap && lastGate_ >= settings_.gateCount - 1;
  if (!holeshot_) {
    // No line read since the start: the missed crossing is the first one, weighed as a read one
    // would be (nothing is known of the pilot's sectors yet, so it lies halfway).
    if (wrapped) {
      const nanoseconds lastAt = lapGates_.at(lastGate_);
      startAt(lastAt + (crossing - lastAt) / 2, LapFlag::estimated, outcome);
      if (finished()) {
        outcome.kind = PassageOutcome::Kind::finished;
        return outcome;
      }
    }
  } else {
    if (const auto usual = usualLapTime(); usual && *gate <= lastGate_) {
      // Half as long again as the pilot's usual lap after the lap began, a gate no further than
      // the lap's furthest one means the same: the line and the gates around it were all missed.
      wrapped = wrapped || crossing - lapStart_ >= *usual * 3 / 2;
      // A gate of this lap seen again after gates beyond it, most of a usual lap after the lap
      // began: the pilot went round (the line and the last gates unread). Sooner, it may be a
      // gate seen across the track.
      wrapped = wrapped || (*gate < lastGate_ && lapGates_.count(*gate) &&
                            (crossing - lapStart_) * 4 >= *usual * 3);
    }
    if (wrapped && crossing - lapStart_ >= settings_.minLap) {
      const auto last = lapGates_.find(lastGate_);
      const nanoseconds lastAt = last != lapGates_.end() ? last->second : lapStart_;
      const nanoseconds estimate = missedCrossing(lastGate_, lastAt, *gate, crossing);
      // Within the minimum lap time of the lap's start the line was not crossed: no lap is made
      // up at the minimum.
      if (estimate > lapStart_ && estimate - lapStart_ >= settings_.minLap &&
          estimate <= crossing) {
        outcome.laps.push_back(countLap(estimate, LapFlag::estimated));
        if (finished()) {
          outcome.kind = PassageOutcome::Kind::finished;
          return outcome;
        }
      }
    }
  }
  notePassage(*gate, crossing);
  return outcome;
}
