#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

/// How a recorded lap came about.
enum class LapFlag {
  none,
  /// Gate "1" passed sooner than the minimum lap time after the lap began: recorded, not counted.
  shortLap,
  /// The start/finish marker was missed; the crossing is estimated from the pilot's sector times.
  estimated,
};

/// "", "short" or "estimated", as the race record and the tools write it.
QString lapFlagText(LapFlag flag);

/// One lap as the race record keeps it. Lap 0 is the holeshot (the first start/finish passage
/// after the start); its time is measured from the start.
struct LapRecord {
  int lap = 0;  // 0 holeshot, then 1, 2, …; a short lap carries the number it would have had
  std::chrono::nanoseconds lapTime{0};
  std::chrono::nanoseconds crossing{0};  // race time of the start/finish crossing
  LapFlag flag = LapFlag::none;
  bool counted() const { return flag != LapFlag::shortLap; }
};

/// What one gate passage meant for the pilot's race.
struct PassageOutcome {
  enum class Kind {
    holeshot,     // the first start/finish passage: the pilot is on the course
    lap,          // a lap was counted at this passage (see `laps`)
    shortLap,     // start/finish too soon after the lap began: recorded, not counted
    gate,         // an intermediate gate
    finished,     // this passage counted the last lap of the target
    afterFinish,  // the pilot had already finished: ignored
    unknownGate,  // a gate label that is no gate number of the track
    outsideRace,  // crossed while the race clock was not running: never counted
  };
  Kind kind = Kind::gate;
  /// Laps recorded by this passage, in order: an estimated lap (start/finish missed) may come
  /// before the passage's own.
  std::vector<LapRecord> laps;
};

/// One pilot's laps, counted from gate passages in race time. Pure arithmetic: no Qt widgets, no
/// clock of its own.
///
/// A lap is counted only at a passage of the start/finish gate ("1") and timed at its crossing:
/// the first one after the start is the holeshot (lap 0), each later one ends a lap whose time is
/// the difference of the crossings. A start/finish passage sooner than `minLap` after the lap
/// began is recorded with the flag "short" and not counted. When the start/finish marker is
/// missed but the pilot's next-lap gates are seen (one of the first gates again after the last
/// gates of the lap, or, half as long again as the pilot's usual lap after the lap began, any
/// gate no further than the lap's furthest), the lap is counted with a crossing estimated from
/// the pilot's earlier sector times (from the lap's last gate to the line, else from the line to
/// that gate) and flagged "estimated". A lap never flown (a crash after the last gate) is never
/// counted; every passage is counted at most once. After the lap target, passages are ignored.
class LapCounter {
 public:
  struct Settings {
    std::chrono::nanoseconds minLap = std::chrono::seconds(5);
    int gateCount = 6;  // gates of the track, "1" to this; the last ones end a lap
    int lapTarget = 3;  // 0: no target (every lap until the race ends)
  };

  explicit LapCounter(Settings settings) : settings_(settings) {}

  /// A passage of gate `gate` crossed at race time `crossing` (passages in crossing order).
  PassageOutcome onPassage(const QString& gate, std::chrono::nanoseconds crossing);

  /// Laps counted (the holeshot excluded).
  int lapsCounted() const { return counted_; }
  bool finished() const { return settings_.lapTarget > 0 && counted_ >= settings_.lapTarget; }
  bool started() const { return holeshot_.has_value(); }
  /// Every lap recorded, short ones included, in order.
  const std::vector<LapRecord>& records() const { return records_; }
  const Settings& settings() const { return settings_; }
  /// Changes the lap target (before a start; laps counted so far stay).
  void setLapTarget(int target) { settings_.lapTarget = target; }

 private:
  LapRecord countLap(std::chrono::nanoseconds crossing, LapFlag flag);
  using SectorTimes = std::map<int, std::vector<std::chrono::nanoseconds>>;
  static std::optional<std::chrono::nanoseconds> median(const SectorTimes& sectors, int gate);
  // The median time of the laps that ended at a read start/finish crossing.
  std::optional<std::chrono::nanoseconds> usualLapTime() const;

  Settings settings_;
  std::optional<std::chrono::nanoseconds> holeshot_;
  std::chrono::nanoseconds lapStart_{0};
  int lastGate_ = 0;  // highest gate passed in the current lap (1 right after start/finish)
  // The intermediate gates passed in the current lap, each at its first passage.
  std::map<int, std::chrono::nanoseconds> lapGates_;
  int counted_ = 0;
  std::vector<LapRecord> records_;
  // Per gate, the times from the start/finish crossing to it in laps with a measured start.
  SectorTimes sectors_;
  // Per gate, the times from its passage to the start/finish crossing that ended the lap, in laps
  // that reached their last gates and ended at a read crossing.
  SectorTimes closingSectors_;
  bool lapStartMeasured_ = false;
};
