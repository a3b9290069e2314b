#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/managers/event_manager.h"
#include "app/pages/parts/cam/gate_passages.h"
#include "app/pages/parts/cam/lap_counter.h"
#include "engine/core/scope.h"

class RaceClock;
class UserVo;

/// One marker read in a frame: its id and its mean side in pixels.
struct MarkerRead {
  int id = -1;
  double side = 0;
};

/// The timing rules of one camera view (one pilot), run on the UI thread on each detected frame,
/// in frame order, with the frame's capture instant.
///
/// Every marker of the gate table in a frame is followed (several gates may be in view at once);
/// the frames that show one gate make one passage (GatePassages), reported once with its crossing
/// instant. The crossing is converted to race time on the race clock, which knows its pauses, and
/// handed to the pilot's LapCounter: laps are counted only at start/finish passages and timed at
/// their crossings. Each passage fires ArucoEvent once (the track map follows it) and
/// GatePassageEvent (the race record journals it); each counted lap sets the pilot's `lapNum` and
/// fires LapCountedEvent. Sounds: the holeshot plays "FristMarker", other gates and laps
/// "Marker" (sharing a 2 s cooling), the lap that reaches the target "CompleteSound" at once,
/// after which this pilot's detection is off until the next start.
class GateRules {
 public:
  static constexpr engine::Millis kCooling{2000};

  /// `scope` owns the cooling timer (the view's scope); `clock` is the page's race clock.
  GateRules(std::shared_ptr<UserVo> user, engine::Scope& scope,
            std::shared_ptr<const RaceClock> clock,
            GatePassages::Settings passages = passageSettings());

  /// One detected frame captured at `captureTime` with the markers read in it.
  void onFrame(engine::SteadyTime captureTime, const std::vector<MarkerRead>& markers);
  /// Reports passages whose gap ran out though no frame came (a stalled camera). `now` is on the
  /// scheduler's steady clock, when frames are handed in; frames reach the rules some time after
  /// their capture (a busy detector, a loaded machine, a camera stamping on a clock of its own),
  /// so the capture clock is taken to have moved on only by the time since the last frame came:
  /// a passage still in view is never ended while its frames are on their way.
  void flush(engine::SteadyTime now);
  /// start: the lap target is taken and detection is on again for this pilot; stop: open
  /// passages end; restart: passages and laps are forgotten.
  void onCamControl(ControlType type);

  /// Detection runs for this pilot: not finished and timing switched on.
  bool detecting() const;
  bool finished() const { return finished_; }
  const std::optional<QString>& lastGate() const { return lastGate_; }
  bool soundCooling() const { return soundCooling_; }
  const LapCounter& laps() const { return laps_; }
  const GatePassages& passages() const { return passages_; }

  /// The smallest lap time counted (shorter start/finish passages are flagged "short").
  static std::chrono::nanoseconds minLapTime();
  static void setMinLapTime(std::chrono::nanoseconds minLap);
  /// How passages are merged (the gap allowance) for views made from now on.
  static GatePassages::Settings passageSettings();
  static void setPassageSettings(GatePassages::Settings settings);

 private:
  void onPassages(const std::vector<GatePassage>& ended);
  void onPassage(const GatePassage& passage);
  void playCooled(const QString& sound);
  LapCounter::Settings lapSettings() const;

  std::shared_ptr<UserVo> user_;
  engine::Scope* scope_;
  std::shared_ptr<const RaceClock> clock_;
  GatePassages passages_;
  LapCounter laps_;
  bool finished_ = false;
  std::optional<QString> lastGate_;
  bool soundCooling_ = false;
  // The last frame handed in: its capture instant and when it came (the scheduler's clock).
  std::optional<std::pair<engine::SteadyTime, engine::SteadyTime>> lastFrame_;
};
