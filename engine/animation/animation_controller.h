#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/animation/curves.h"
#include "engine/core/scope.h"

namespace engine {

enum class AnimationStatus { Dismissed, Forward, Reverse, Completed };

/// A value from 0 to 1 driven by scheduler frame ticks (~60 Hz) while it runs. `value()` is the
/// raw progress (linear in time for forward/reverse); `curvedValue()` applies the curves.
///
/// Progress is computed from `Scheduler::now()`, so a late frame catches up instead of slowing the
/// run. The last frame of a run falls exactly on its end time and shows the exact target. A run
/// of zero length (or to the value already held) completes at once, inside the call. Listeners
/// may add or cancel listeners, start, stop or even destroy the controller from inside a
/// notification.
class AnimationController {
 public:
  static constexpr Millis kFrame{16};

  AnimationController(Scheduler& scheduler, Millis duration,
                      std::optional<Millis> reverseDuration = std::nullopt);
  ~AnimationController();
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;

  double value() const { return value_; }
  /// The value through `curve()` or `reverseCurve()`. The curve is chosen when a run leaves rest
  /// (Forward: `curve()`, Reverse: `reverseCurve()`) and kept until the value reaches 0 or 1, so
  /// turning round half-way continues smoothly instead of jumping to the other curve.
  double curvedValue() const;
  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return ticker_.active(); }

  void setDuration(Millis d) { duration_ = d; }
  void setReverseDuration(std::optional<Millis> d) { reverseDuration_ = d; }
  void setCurve(Curve c) { curve_ = std::move(c); }
  void setReverseCurve(Curve c) { reverseCurve_ = std::move(c); }
  const Curve& curve() const { return curve_; }
  /// The curve used in reverse; `curve()` until one is set.
  const Curve& reverseCurve() const { return reverseCurve_ ? *reverseCurve_ : curve_; }

  /// Runs from the current value to 1 over the remaining share of the duration.
  void forward();
  /// Runs from the current value to 0 over the remaining share of the reverse duration (the
  /// forward duration when none is set).
  void reverse();
  /// Runs to `target` (clamped to [0, 1]) over `duration` (default: the share of the forward
  /// duration) with the raw value following `curve` in time (default: linear); status becomes
  /// Forward or Reverse by direction, and Completed/Dismissed only if the target is 1/0.
  /// `onDone` runs once when the target is reached; not if the run is stopped or replaced first.
  void animateTo(double target, std::optional<Millis> duration = std::nullopt,
                 std::optional<Curve> curve = std::nullopt, std::function<void()> onDone = {});
  /// Stops where it is; the status keeps its direction.
  void stop();
  /// Stops and sets the value to 0 (Dismissed).
  void reset();
  /// Sets the value directly (clamped; stops any run); status Dismissed at 0, Completed at 1,
  /// otherwise Forward or Reverse by the last direction.
  void setValue(double v);

  /// Listeners; the returned handle removes the listener when cancelled. Tick listeners run on
  /// every frame and whenever the value changes outside a frame.
  Handle addListener(std::function<void()> onTick);
  Handle addStatusListener(std::function<void(AnimationStatus)> onStatus);

 private:
  using FMillis = std::chrono::duration<double, std::milli>;
  enum class Direction { Forward, Reverse };

  void start(double target, FMillis duration, std::optional<Curve> curve,
             std::function<void()> onDone);
  void jumpTo(double target, std::function<void()> onDone);
  void tick();
  void finishRun();
  /// Ends the current run without notifying; returns its id so callers can tell if a listener
  /// started another one meanwhile.
  std::uint64_t endRun();
  /// Returns false when a listener destroyed the controller.
  bool setStatus(AnimationStatus s);
  AnimationStatus restingStatus() const;
  bool notifyTick();
  bool notifyStatus(AnimationStatus s);
  template <typename Entry, typename Call>
  bool notify(std::vector<Entry>& entries, Call call);

  Scheduler* scheduler_;
  Millis duration_;
  std::optional<Millis> reverseDuration_;
  Curve curve_;
  std::optional<Curve> reverseCurve_;
  double value_ = 0;
  AnimationStatus status_ = AnimationStatus::Dismissed;
  Direction direction_ = Direction::Forward;
  std::optional<Direction> curveDirection_;  // latched while away from rest

  // Current run.
  Handle ticker_;
  std::uint64_t runId_ = 0;  // bumped whenever a run starts or ends
  double from_ = 0, to_ = 0;
  Millis startedAt_{0};
  FMillis runDuration_{0};
  std::optional<Curve> runCurve_;  // animateTo's own curve, applied to the raw value
  std::function<void()> onDone_;

  // Cleared by the destructor; notification loops hold a copy to notice a listener deleting us.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  struct Listener {
    std::shared_ptr<CancelState> state;
    std::function<void()> fn;
  };
  struct StatusListener {
    std::shared_ptr<CancelState> state;
    std::function<void(AnimationStatus)> fn;
  };
  std::vector<Listener> listeners_;
  std::vector<StatusListener> statusListeners_;
};

}  // namespace engine
