#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/animation/curves.h"
#include "engine/core/scope.h"

namespace engine {

enum class AnimationStatus { Dismissed, Forward, Reverse, Completed };

/// A value from 0 to 1 driven by scheduler frame ticks (~60 Hz) while it runs. `value()` is the
/// raw (linear) progress; `curvedValue()` applies the curve of the current direction.
class AnimationController {
 public:
  static constexpr Millis kFrame{16};

  AnimationController(Scheduler& scheduler, Millis duration,
                      std::optional<Millis> reverseDuration = std::nullopt);
  ~AnimationController();
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;

  double value() const { return value_; }
  /// The value through `curve()` while going forward (or completed), through `reverseCurve()`
  /// while going in reverse (or dismissed).
  double curvedValue() const;
  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return ticker_.active(); }

  void setDuration(Millis d) { duration_ = d; }
  void setReverseDuration(std::optional<Millis> d) { reverseDuration_ = d; }
  void setCurve(Curve c) { curve_ = std::move(c); }
  void setReverseCurve(Curve c) { reverseCurve_ = std::move(c); }
  const Curve& curve() const { return curve_; }
  const Curve& reverseCurve() const { return reverseCurve_; }

  /// Runs from the current value to 1 over the remaining share of the duration.
  void forward();
  /// Runs from the current value to 0 over the remaining share of the reverse duration.
  void reverse();
  /// Runs to `target` over `duration` (default: the share of the forward duration) on `curve`
  /// (default: linear); status becomes Forward or Reverse by direction.
  void animateTo(double target, std::optional<Millis> duration = std::nullopt,
                 std::optional<Curve> curve = std::nullopt);
  /// Stops where it is; the status keeps its direction.
  void stop();
  /// Stops and sets the value to 0 (Dismissed).
  void reset();
  /// Sets the value directly (stops any run); status Dismissed at 0, Completed at 1.
  void setValue(double v);

  /// Listeners; the returned handle removes the listener when cancelled.
  Handle addListener(std::function<void()> onTick);
  Handle addStatusListener(std::function<void(AnimationStatus)> onStatus);

 private:
  void start(double target, Millis duration, std::optional<Curve> curve);
  void tick();
  void setStatus(AnimationStatus s);
  void notifyTick();

  Scheduler* scheduler_;
  Millis duration_;
  std::optional<Millis> reverseDuration_;
  Curve curve_;
  Curve reverseCurve_;
  double value_ = 0;
  AnimationStatus status_ = AnimationStatus::Dismissed;

  // Current run.
  Handle ticker_;
  double from_ = 0, to_ = 0;
  Millis startedAt_{0}, runDuration_{0};
  std::optional<Curve> runCurve_;  // animateTo's own curve, applied to the raw value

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
