/*
 * Compares what each camera flew with what its view recorded and adds the outcome to running
 * totals. For one run, add() first pairs true gate crossings with passages by gate and time, then
 * pairs flown laps with counted laps by time alone, and sorts the lap errors by cause. Both
 * pairings leave out what lies after the run's scoredUntil. headline() and print() leave the
 * totals as they are and work out percentiles from the stored errors. Figures go to stdout; notes,
 * fit lines and trace lines go to stderr.
 */
#include "lap_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using Seconds = std::chrono::duration<double>;

// A passage belongs to a true crossing of its gate when their instants are this close; circled-
// back passes of gate "1" are at least 0.9 s apart, laps many seconds.
constexpr double kPassageWindowS = 0.6;
// A counted lap is matched to the flown lap whose crossing is nearest, within this.
constexpr double kLapWindowS = 3.0;

// Keeps the sign and the fractions of a millisecond, so callers take std::abs where only the size
// matters.
double ms(engine::SteadyTime d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Nearest-rank percentile, without interpolation: of 10 values, p 0.95 gives ceil(9.5) - 1 = index
// 9 and p 0.5 gives index 4. `p` must be above 0, and 1.0 gives the maximum. An empty list gives
// 0, so a printed 0 can also mean that there were no samples.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t i = std::size_t(std::ceil(p * double(values.size()))) - 1;
  return values[std::min(values.size() - 1, i)];
}

std::vector<double> magnitudes(const std::vector<double>& values) {
  std::vector<double> out;
  for (double v : values) out.push_back(std::abs(v));
  return out;
}

// Turns a leg's crossing frame into steady time: frame 450 at 30 fps lies 15 s after the stream's
// start.
engine::SteadyTime instantOf(const CameraRun& run, const camhive::FlightLeg& leg) {
  return run.streamStart +
         engine::fromSeconds(camhive::FlightPlan::crossingFrame(leg) / run.framesPerSecond);
}

}  // namespace

// Takes one camera's run; totals and notes build up from call to call. Gate crossings come first
// because the lap part reuses `flown`, the crossings inside the scored window.
void LapScore::add(const CameraRun& run) {
  const auto note = [&](const char* line) { notes_.push_back(run.name + ": " + line); };
  const auto raceS = [&](engine::SteadyTime t) { return Seconds(t - run.raceStart).count(); };
  const auto gateName = [&](int gateIndex) {
    return gateIndex < int(run.gateNames.size()) ? QString::fromStdString(run.gateNames[gateIndex])
                                                 : QString();
  };
  // Every true crossing in the scored window against the passages of its gate.
  std::vector<bool> passageUsed(run.passages.size(), false);
  std::vector<const camhive::FlightLeg*> flown;
  for (const camhive::FlightLeg& leg : run.crossed) {
    const engine::SteadyTime at = instantOf(run, leg);
    // Stopping here instead of skipping relies on `crossed` being in time order.
    if (at > run.scoredUntil) break;
    flown.push_back(&leg);
    ++crossings_;
    const QString gate = gateName(leg.gateIndex);
    std::optional<std::size_t> best;
    int near = 0;
    for (std::size_t i = 0; i < run.passages.size(); ++i) {
      const GatePassage& p = run.passages[i];
      if (p.gate != gate || std::abs(Seconds(p.crossing - at).count()) > kPassageWindowS) continue;
      // Every passage in the window is marked used, not just the nearest, so the pieces of a split
      // crossing are not counted as spurious as well. Passages at -0.2 s and +0.1 s give near = 2,
      // with the second as best.
      ++near;
      passageUsed[i] = true;
      if (!best || std::abs(ms(p.crossing - at)) < std::abs(ms(run.passages[*best].crossing - at)))
        best = i;
    }
    if (near == 0) ++noPassage_;
    if (near == 0 && leg.occluded > 0) ++noPassageCovered_;
    if (near > 1) ++split_;
    if (best && output_.dumpFit) {
      // The passage's sightings, in ms before the true crossing, with their sides.
      const GatePassage& p = run.passages[*best];
      // Gate index 0 is the start/finish gate, whose crossings are either lap lines or
      // circled-back passes; other gates go by name.
      const std::string kind = leg.gateIndex != 0 ? "gate " + gate.toStdString()
                               : leg.repeat       ? std::string("circle")
                                                  : std::string("line");
      std::string line = run.name + " fit " + kind;
      char part[120];
      std::snprintf(part, sizeof part, " at %.3f err %+.2f ms %s n %d:", raceS(at),
                    ms(p.crossing - at), p.extrapolated ? "fitted" : "last", p.sightings);
      line += part;
      for (const TimedSighting& s : run.sightings) {
        // Only sightings of this gate between the passage's first and last, both included, are
        // listed. One taken 40 ms before the true crossing prints as -40.000.
        if (s.gate != gate || s.time < p.firstSeen || s.time > p.lastSeen) continue;
        std::snprintf(part, sizeof part, " %.3f:%.3f", ms(s.time - at), s.side);
        line += part;
      }
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    // From here on only start/finish crossings matter, for the sf figures.
    if (leg.gateIndex != 0) continue;
    ++sfCrossings_;
    // A leg without signal counts as unreadable and gets no note, while any other miss counts as a
    // missing passage and is noted. The covered count below takes in both kinds, so it is not a
    // part of sfNoPassage_ alone.
    if (near == 0) {
      (leg.noSignal ? sfUnread_ : sfNoPassage_)++;
      if (leg.occluded > 0) ++sfNoPassageCovered_;
      if (!leg.noSignal) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "start/finish crossing at %.3f s without a passage (%s%s%s, %.0f %% covered)",
                      Seconds(at - run.raceStart).count(), leg.repeat ? "circled back" : "lap line",
                      leg.burstFrames ? ", burst" : "",
                      leg.startDistance < 14 ? ", near start" : "", 100 * leg.occluded);
        note(line);
      }
    }
    if (near > 1) ++sfSplit_;
    if (best) {
      const GatePassage& p = run.passages[*best];
      if (std::abs(ms(p.crossing - at)) > 16) {
        char line[240];
        std::snprintf(line, sizeof line,
                      "start/finish passage off by %+.1f ms: %d sightings, last %.1f ms before "
                      "the crossing, first %.0f ms before%s%s%s",
                      ms(p.crossing - at), p.sightings, ms(at - p.lastSeen), ms(at - p.firstSeen),
                      p.extrapolated ? "" : ", not extrapolated", leg.burstFrames ? ", burst" : "",
                      leg.startDistance < 14 ? ", near start" : "");
        note(line);
      }
      // Errors are stored with their sign, positive when the passage is late, because print() also
      // derives a bias from them.
      sfCrossingErrMs_.push_back(ms(p.crossing - at));
      (p.extrapolated ? sfExtrapolatedErrMs_ : sfLastSeenErrMs_).push_back(ms(p.crossing - at));
    }
  }
  // A passage that no true crossing claimed is spurious, unless it lies beyond the scored window.
  for (std::size_t i = 0; i < run.passages.size(); ++i) {
    if (passageUsed[i] || run.passages[i].crossing > run.scoredUntil) continue;
    ++spurious_;
    if (run.passages[i].gate == gateName(0)) ++sfSpurious_;
  }
  // A crash before the first gate crossing is left out of the count.
  if (!run.crossed.empty() && run.crashed) ++crashes_;

  // Laps: the true lap lines against the laps counted.
  std::vector<engine::SteadyTime> truth;  // truth[L]: the crossing that ends lap L (0: holeshot)
  for (const camhive::FlightLeg* leg : flown)
    if (leg->lapLine) truth.push_back(instantOf(run, *leg));
  struct Counted {
    LapRecord record;
    engine::SteadyTime at;
    bool startEstimated;
    bool matched = false;
  };
  std::vector<Counted> counted;
  bool lastEstimated = false;
  for (const LapRecord& r : run.laps) {
    // A short lap is skipped before lastEstimated is touched, so the next counted lap still takes
    // its start from the last counted crossing.
    if (!r.counted()) {
      ++shortLaps_;
      continue;
    }
    const engine::SteadyTime at = run.raceStart + r.crossing;
    // lastEstimated still describes the previous counted record here, whose crossing is where this
    // lap starts; updating it first would mix up the two ends. Lap 0 is not listed, yet its flag
    // carries over to lap 1. If lap 1 is estimated and lap 2 is read, lap 2 gets startEstimated.
    if (r.lap >= 1 && at <= run.scoredUntil) counted.push_back({r, at, lastEstimated});
    lastEstimated = r.flag == LapFlag::estimated;
  }
  counted_ += int(counted.size());
  for (std::size_t lap = 1; lap < truth.size(); ++lap) {
    ++laps_;
    Counted* match = nullptr;
    // Laps are matched by crossing time, not by number, so one missed lap does not shift all later
    // ones. The nearest counted lap within 3 s that is still free wins, and each is used once.
    for (Counted& c : counted) {
      const double off = std::abs(Seconds(c.at - truth[lap]).count());
      if (!c.matched && off <= kLapWindowS &&
          (!match || off < std::abs(Seconds(match->at - truth[lap]).count())))
        match = &c;
    }
    if (!match) {
      ++missed_;
      char line[200];
      std::snprintf(line, sizeof line, "missed lap %zu at %.3f s", lap,
                    Seconds(truth[lap] - run.raceStart).count());
      note(line);
      continue;
    }
    match->matched = true;
    // The lap error equals the end error minus the start error. With true crossings at 10.000 and
    // 30.000 s and counted ones at 10.005 and 30.020 s, it is 20 - 5 = +15 ms.
    const double err = ms(match->record.lapTime - (truth[lap] - truth[lap - 1]));
    lapErrMs_.push_back(err);
    if (std::abs(err) > 33) {
      // Which end of the lap went wrong: each crossing against its truth.
      char line[240];
      std::snprintf(line, sizeof line,
                    "lap %zu off by %.1f ms (%s%s): end %+.1f ms, start %+.1f ms", lap, err,
                    lapFlagText(match->record.flag).toStdString().c_str(),
                    match->startEstimated ? ", start estimated" : "", ms(match->at - truth[lap]),
                    ms(match->at - match->record.lapTime - truth[lap - 1]));
      note(line);
    }
    if (match->record.flag == LapFlag::estimated) ++estimated_;
    if (match->record.flag == LapFlag::lateHoleshot) {
      ++lateHoleshots_;
      // The counted start is the crossing less the lap time; over 100 ms from the true one, the
      // lap is taken to have begun at the wrong crossing.
      if (std::abs(ms(match->at - match->record.lapTime - truth[lap - 1])) > 100)
        ++lateHoleshotsOff_;
    }
    // This list needs an unflagged lap and takes in lap 1. The three lists below divide all
    // matched laps by cause, each lap in exactly one, with estimation checked first: a lap 1 with
    // an estimated end goes under estimated, not holeshot.
    if (match->record.flag == LapFlag::none && !match->startEstimated)
      measuredErrMs_.push_back(err);
    if (match->record.flag == LapFlag::estimated || match->startEstimated)
      estimatedErrMs_.push_back(err);
    else if (match->record.lap == 1)
      holeshotErrMs_.push_back(err);
    else
      readErrMs_.push_back(err);
  }
  // True crossings are taken from `flown` and so end at scoredUntil, while passages and lap
  // records are printed in full, short laps included.
  if (output_.trace) {
    for (const camhive::FlightLeg* leg : flown)
      std::fprintf(stderr, "%s trace %9.3f true  gate %s%s%s%s%s\n", run.name.c_str(),
                   raceS(instantOf(run, *leg)), gateName(leg->gateIndex).toStdString().c_str(),
                   leg->lapLine ? " line" : "", leg->repeat ? " circled back" : "",
                   leg->noSignal ? " unreadable" : "", leg->occluded > 0 ? " covered" : "");
    for (const GatePassage& p : run.passages)
      std::fprintf(stderr, "%s trace %9.3f pass  gate %s (%d sightings, last %.3f)\n",
                   run.name.c_str(), raceS(p.crossing), p.gate.toStdString().c_str(), p.sightings,
                   raceS(p.lastSeen));
    // A record's crossing is already in race time, so it does not go through raceS.
    for (const LapRecord& r : run.laps)
      std::fprintf(stderr, "%s trace %9.3f lap %d %.3f s %s\n", run.name.c_str(),
                   Seconds(r.crossing).count(), r.lap, Seconds(r.lapTime).count(),
                   lapFlagText(r.flag).toStdString().c_str());
  }
  // Has to follow the matching loop: what is still unmatched now answers to no flown lap.
  for (const Counted& c : counted) {
    if (c.matched) continue;
    ++extra_;
    char line[200];
    std::snprintf(line, sizeof line, "extra lap %d at %.3f s (%s)", c.record.lap,
                  Seconds(c.record.crossing).count(),
                  lapFlagText(c.record.flag).toStdString().c_str());
    note(line);
  }
}

std::string LapScore::headline() const {
  const std::vector<double> err = magnitudes(lapErrMs_);
  char text[200];
  std::snprintf(text, sizeof text,
                "laps %d, missed %d, extra %d, error p50 %.1f p95 %.1f max %.1f ms", laps_, missed_,
                extra_, percentile(err, 0.5), percentile(err, 0.95), percentile(err, 1.0));
  return text;
}

// Sorts copies of the error lists, so it can be called between runs as well as at the end.
void LapScore::print(const std::string& prefix) const {
  const auto line = [&](const char* name, double value) {
    // %g prints up to six significant digits and drops trailing zeros, so whole counts below a
    // million appear as plain integers.
    std::printf("%s%s=%g\n", prefix.c_str(), name, value);
  };
  const std::vector<double> err = magnitudes(lapErrMs_), measured = magnitudes(measuredErrMs_),
                            sf = magnitudes(sfCrossingErrMs_);
  line("laps", laps_);
  line("missed_laps", missed_);
  line("extra_laps", extra_);
  line("lap_err_p50_ms", percentile(err, 0.5));
  line("lap_err_p95_ms", percentile(err, 0.95));
  line("lap_err_max_ms", percentile(err, 1.0));
  // What lies behind them.
  line("laps_counted", counted_);
  line("laps_estimated", estimated_);
  line("laps_short", shortLaps_);
  // Laps 1 flagged "late holeshot", and those of them that did begin at the wrong crossing.
  line("laps_late_holeshot", lateHoleshots_);
  line("laps_late_holeshot_start_off", lateHoleshotsOff_);
  line("crashed_flights", crashes_);
  // Drawn from measuredErrMs_, so an unflagged lap 1 with a read start is included; the cause_read
  // figures further down start at lap 2.
  line("lap_err_read_p95_ms", percentile(measured, 0.95));
  line("lap_err_read_max_ms", percentile(measured, 1.0));
  // By cause: both ends read from lap 2 on, an end estimated, lap 1 from a read holeshot.
  const auto cause = [&](const char* name, const std::vector<double>& errors) {
    const std::vector<double> e = magnitudes(errors);
    line((std::string("laps_") + name).c_str(), double(e.size()));
    line((std::string("lap_err_") + name + "_p95_ms").c_str(), percentile(e, 0.95));
    line((std::string("lap_err_") + name + "_max_ms").c_str(), percentile(e, 1.0));
  };
  cause("cause_read", readErrMs_);
  cause("cause_estimated", estimatedErrMs_);
  cause("cause_holeshot", holeshotErrMs_);
  line("sf_crossings", sfCrossings_);
  line("sf_unreadable", sfUnread_);
  line("sf_no_passage", sfNoPassage_);
  line("sf_no_passage_covered", sfNoPassageCovered_);
  line("sf_split", sfSplit_);
  line("sf_spurious", sfSpurious_);
  line("sf_crossing_err_p50_ms", percentile(sf, 0.5));
  line("sf_crossing_err_p95_ms", percentile(sf, 0.95));
  line("sf_crossing_err_max_ms", percentile(sf, 1.0));
  // The median of the signed errors, unlike the magnitudes above, shows a steady lean to early or
  // late: errors of -4, -3 and +5 ms give a bias of -3 but a p50 of 4.
  line("sf_crossing_bias_ms", percentile(sfCrossingErrMs_, 0.5));
  line("sf_extrapolated_err_p95_ms", percentile(magnitudes(sfExtrapolatedErrMs_), 0.95));
  line("sf_last_seen_passages", double(sfLastSeenErrMs_.size()));
  line("gate_crossings", crossings_);
  line("gate_no_passage", noPassage_);
  line("gate_no_passage_covered", noPassageCovered_);
  line("gate_split", split_);
  line("gate_spurious", spurious_);
  for (const std::string& note : notes_)
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), note.c_str());
}
