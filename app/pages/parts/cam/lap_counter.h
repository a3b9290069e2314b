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
  /// Lap 1 after a holeshot read later after the start than a quarter more than the pilot's mean
  /// sector of that lap, with no gate seen before it: an earlier, unread crossing (a circle-back
  /// through the line after the start) may make lap 1 short. Counted; for the race director to
  /// check.
  lateHoleshot,
};

/// "", "short", "estimated" or "late holeshot", as the race record and the tools write it.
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
    outOfOrder,   // crossed before the current lap began (reported late): never counted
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
/// the difference of the crossings. Gates passed before the first start/finish passage are
/// weighed there: the first of them, stepped back to the line by the mean sector from it to this
/// passage, puts the line after the start (half a sector of slack) when the holeshot was crossed
/// unread before them; it is placed there, flagged "estimated", and this passage ends lap 1.
/// Otherwise the pilot was already on the course when the race started (a practice flown into
/// the start) and this passage is the holeshot. A start/finish passage sooner than
/// `minLap` after the lap began is recorded with the flag "short" and not counted. When the
/// start/finish marker is missed but the pilot's next-lap gates are seen (one of the first gates
/// again after the last gates of the lap; a gate of the lap again after gates beyond it, three
/// quarters of the pilot's usual lap after the lap began; or, half as long again as usual, any
/// gate no further than the lap's furthest), the lap is counted with a crossing estimated from
/// the pilot's earlier sector times (from the lap's last gate to the line, in the proportion of
/// this lap's pace, else from the line to that gate) and flagged "estimated"; a lap read at the
/// line that is half as long again as usual and went round (a gate passed again after gates
/// further on) is split the same way, and a line read later after the last gate than the pilot's
/// closing sector allows (a pass after circling back through an unread line) ends the lap at the
/// estimate and is recorded as short. An estimate within the minimum lap time of the lap's start
/// counts no lap. A lap never flown (a crash after the last gate) is never counted; every passage
/// is counted at most once. A passage crossed before the current lap began (a start/finish one at
/// its very start) came out of crossing order: it is reported as such and changes nothing, so no
/// lap is ever recorded with a time of zero or less. After the lap target, passages are ignored.
/// Lap 1 after a holeshot read with no gate before it, later after the start than a quarter more
/// than the pilot's mean sector of lap 1, is counted and flagged "late holeshot".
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
  using Passed = std::vector<std::pair<int, std::chrono::nanoseconds>>;
  LapRecord countLap(std::chrono::nanoseconds crossing, LapFlag flag);
  // The first start/finish crossing (read, or estimated from a wrap) when no holeshot was read.
  void startAt(std::chrono::nanoseconds crossing, LapFlag flag, PassageOutcome& outcome);
  // Where a start/finish crossing missed between the lap's passage `before` (its furthest gate
  // `furthest`) and a passage of `gate` at `after` lies, by the pilot's sector times.
  std::chrono::nanoseconds missedCrossing(int furthest, std::chrono::nanoseconds before, int gate,
                                          std::chrono::nanoseconds after) const;
  // The current lap's gate state rebuilt from `passed` (the gates after a missed crossing).
  void beginLapWith(const Passed& passed);
  void notePassage(int gate, std::chrono::nanoseconds crossing);
  /// A lap ended at a read line crossing: from each of its gates to the line, when it reached its
  /// last gates.
  void noteClosingSectors(std::chrono::nanoseconds lineCrossing);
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
  // Every intermediate passage of the current lap (before the holeshot: since the start), in
  // order.
  Passed lapPassages_;
  int counted_ = 0;
  std::vector<LapRecord> records_;
  // Per gate, the times from the start/finish crossing to it in laps with a measured start.
  SectorTimes sectors_;
  // Per gate, the times from its passage to the start/finish crossing that ended the lap, in laps
  // that reached their last gates and ended at a read crossing.
  SectorTimes closingSectors_;
  bool lapStartMeasured_ = false;
  // The holeshot was read at the line with no gate seen since the start.
  bool holeshotFirstSeen_ = false;
};
