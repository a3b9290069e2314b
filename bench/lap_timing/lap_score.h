#pragma once

#include <string>
#include <vector>

#include "app/pages/parts/cam/gate_passages.h"
#include "app/pages/parts/cam/lap_counter.h"
#include "camhive/plugin/virtual/flight_plan.h"

/// One gate marker read: when its frame was captured, which gate, its side in pixels.
struct TimedSighting {
  engine::SteadyTime time{0};
  QString gate;
  double side = 0;
};

/// What one camera flew (the flight plan's truth) and what its view made of it.
struct CameraRun {
  std::vector<camhive::FlightLeg> crossed;  // legs whose gate was crossed, in order
  engine::SteadyTime streamStart{0};        // capture instant of frame 0
  double framesPerSecond = 30;
  engine::SteadyTime raceStart{0};     // the instant race time 0 stands for
  engine::SteadyTime scoredUntil{0};   // crossings after this are left out (run's edge)
  std::vector<std::string> gateNames;  // by gate index
  bool crashed = false;                // the flight ended in a crash
  std::vector<GatePassage> passages;
  std::vector<LapRecord> laps;
  std::vector<TimedSighting> sightings;  // every gate marker read, in capture order
  std::string name;                      // "seed 3001 camera 2", for notes
};

/// What LapScore writes to stderr beyond the notes on missed, extra and badly timed laps.
struct ScoreOutput {
  /// Per gate crossing with a passage: its sightings (capture time and side) and the fitted
  /// crossing, against the true crossing: "fit" lines to tune the crossing fit on.
  bool dumpFit = false;
  /// Per camera, every true crossing, passage and recorded lap in race time: "trace" lines.
  bool trace = false;
};

/// Counted laps against the laps flown, over many cameras.
class LapScore {
 public:
  LapScore() = default;
  explicit LapScore(ScoreOutput output) : output_(output) {}
  void add(const CameraRun& run);
  /// `name=value` lines, every name behind `prefix`.
  void print(const std::string& prefix) const;
  /// The goals' figures on one line (laps, missed, extra, error p50/p95/max), for progress.
  std::string headline() const;
  int laps() const { return laps_; }

 private:
  int laps_ = 0;                  // laps flown (true start/finish crossings after the holeshot)
  int counted_ = 0;               // laps counted
  int missed_ = 0;                // flown, not counted
  int extra_ = 0;                 // counted, not flown
  int estimated_ = 0;             // counted with an estimated crossing
  int shortLaps_ = 0;             // recorded as short (not counted)
  int lateHoleshots_ = 0;         // counted lap 1 flagged "late holeshot"
  int lateHoleshotsOff_ = 0;      // … whose start was over 100 ms off the true holeshot
  int crashes_ = 0;               // flights that ended in a crash after the last gate
  std::vector<double> lapErrMs_;  // every matched lap: counted lap time − true lap time
  std::vector<double> measuredErrMs_;  // the same, laps whose both ends were read (not estimated)
  // The same split by cause: both ends read (lap 2 on), an end estimated, lap 1 from the holeshot
  // with both ends read.
  std::vector<double> readErrMs_, estimatedErrMs_, holeshotErrMs_;
  // Start/finish passages against the true crossings of gate "1" (lap lines and circle-backs).
  int sfCrossings_ = 0, sfUnread_ = 0, sfNoPassage_ = 0, sfNoPassageCovered_ = 0, sfSplit_ = 0,
      sfSpurious_ = 0;
  std::vector<double> sfCrossingErrMs_;  // passage crossing − true crossing
  std::vector<double> sfExtrapolatedErrMs_, sfLastSeenErrMs_;
  // Every gate: passages per true crossing.
  int crossings_ = 0, noPassage_ = 0, noPassageCovered_ = 0, split_ = 0, spurious_ = 0;
  std::vector<std::string> notes_;  // one line per missed or extra lap, with what happened
  ScoreOutput output_;
};
