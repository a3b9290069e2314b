#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/managers/event_manager.h"
#include "engine/core/scope.h"

class UserVo;

/// The marker-to-gate rules of one camera view, run on the UI thread on the ids of each detected
/// frame, in frame order.
///
/// The first id the detector reports is looked up in the gate table; a known gate fires
/// ArucoEvent (every frame, repeats included). A gate counts once until another gate or a race
/// control intervenes: only then a sound plays. At gate "1" the pilot's `lapNum`, as the track map
/// has counted it for this crossing, picks the sound: the first passage, a lap gate, or — once the
/// lap target is reached — the finish, after which this pilot's detection is off until the next
/// start. Gate sounds share a 2 s cooling; the finish sound plays at once.
class GateRules {
 public:
  static constexpr engine::Millis kCooling{2000};

  /// `scope` owns the cooling timer (the view's scope).
  GateRules(std::shared_ptr<UserVo> user, engine::Scope& scope);

  /// Runs the rules on one frame's ids (detector order).
  void onIds(const std::vector<int>& ids);
  /// start: detection on again for this pilot; stop, restart: the last gate is forgotten.
  void onCamControl(ControlType type);

  /// Detection runs for this pilot: not finished and timing switched on.
  bool detecting() const;
  bool finished() const { return finished_; }
  const std::optional<QString>& lastGate() const { return lastGate_; }
  bool soundCooling() const { return soundCooling_; }

 private:
  void startGate();
  void marker();
  void fristMarker();
  void playCooled(const QString& sound);

  std::shared_ptr<UserVo> user_;
  engine::Scope* scope_;
  bool finished_ = false;
  std::optional<QString> lastGate_;
  bool soundCooling_ = false;
};
