#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <vector>

#include "engine/core/steady_time.h"

/// One gate marker read in one frame: which gate, and how big it looked (mean side, pixels).
struct GateSighting {
  QString gate;
  int markerId = -1;
  double side = 0;
};

/// One physical passage of a gate: every frame that showed its marker, merged.
struct GatePassage {
  QString gate;
  int markerId = -1;
  /// When the camera crossed the gate (see GatePassages); never before `lastSeen`.
  engine::SteadyTime crossing{0};
  engine::SteadyTime firstSeen{0};
  engine::SteadyTime lastSeen{0};
  int sightings = 0;
  /// The crossing was extrapolated from the marker's growth (otherwise it is the last sighting).
  bool extrapolated = false;
};

/// Turns one camera's stream of marker sightings into gate passages.
///
/// Consecutive sightings of one gate, with gaps up to `gapAllowance` for frames where its marker
/// was not read, are one passage, however many frames show it; several gates in view at once are
/// followed independently. A passage's crossing is estimated from its sightings: the marker's
/// apparent size grows as 1/distance while the camera flies at it, so 1/side is (nearly) linear in
/// time and reaches zero when the camera reaches the gate; a weighted straight-line fit of the
/// last sightings (the near, large ones weigh most; sides corrected for the detector reading them
/// a little short) extrapolates that instant, which falls between frames. Last sightings smaller
/// than one before them (the marker running off the picture) are left out of the fit. It is kept
/// between the last sighting and `maxLead` after it; without growth it is the last sighting.
///
/// A passage ends, and is reported with its crossing, once a frame or `flush` shows its gap ran
/// out after the later of its last sighting and its estimated crossing; so a marker lost to static
/// while still far away keeps its passage open until the camera would have reached it. A sighting
/// that would have joined a passage already reported (a `flush` ended it before a late frame
/// captured within its gap came in) belongs to that passage: it is reported no second time.
/// Times are capture times on the monotonic clock; frames come in capture order.
class GatePassages {
 public:
  struct Settings {
    engine::SteadyTime gapAllowance = std::chrono::milliseconds(200);
    engine::SteadyTime maxLead = std::chrono::milliseconds(1500);
    /// The allowance grows to this many times the usual interval between the frames read, so
    /// a loaded machine that reads few frames does not split a passage; at most `maxGap`.
    double gapFrames = 3;
    engine::SteadyTime maxGap = std::chrono::milliseconds(1000);
  };

  GatePassages() = default;
  explicit GatePassages(Settings settings) : settings_(settings) {}

  /// A frame captured at `captureTime` was read and showed `sightings` (possibly none). Returns
  /// the passages that ended, in crossing order.
  std::vector<GatePassage> onFrame(engine::SteadyTime captureTime,
                                   const std::vector<GateSighting>& sightings);
  /// Ends the passages whose gap ran out by `now` (frames may have stopped coming).
  std::vector<GatePassage> flush(engine::SteadyTime now);
  /// Ends every open passage now, with its estimated crossing (timing switched off).
  std::vector<GatePassage> closeAll();
  /// Forgets open passages without reporting them (a restart).
  void reset() {
    open_.clear();
    ended_.clear();
    recentFrames_.clear();
  }
  bool hasOpen() const { return !open_.empty(); }
  /// The gap allowance in force: the setting, or more when frames are read far apart.
  engine::SteadyTime gapAllowance() const;
  const Settings& settings() const { return settings_; }

  /// The crossing estimated from sightings (time, side) of one approach; exposed for tests and
  /// the evaluation tool.
  struct Sample {
    engine::SteadyTime time;
    double side;
  };
  static std::pair<engine::SteadyTime, bool> estimateCrossing(const std::vector<Sample>& samples,
                                                              engine::SteadyTime maxLead);

 private:
  struct Open {
    int markerId = -1;
    std::vector<Sample> samples;  // one per frame, the largest marker of the gate
    engine::SteadyTime firstSeen{0};
    engine::SteadyTime lastSeen{0};
    engine::SteadyTime crossing{0};
    bool extrapolated = false;
    engine::SteadyTime deadline(engine::SteadyTime gap) const;
  };
  std::vector<GatePassage> closeExpired(engine::SteadyTime now);
  GatePassage finish(const QString& gate, const Open& open);

  Settings settings_;
  std::map<QString, Open> open_;
  // Per gate, the later of the last sighting and the crossing of its last reported passage (and
  // of the sightings that came after it within the gap).
  std::map<QString, engine::SteadyTime> ended_;
  std::vector<engine::SteadyTime> recentFrames_;  // capture instants of the last frames read
};
