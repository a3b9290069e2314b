/*
 * Moves a value between 0 and 1 over time and tells listeners about ticks and status changes. The
 * run methods choose a direction and a length and meet in start(), which either jumps to the
 * target or arms a timer; tick() then derives the value from the elapsed time until finishRun()
 * lands on the target. Starting or ending a run changes `runId_`, so code that has just called
 * listeners can tell whether one of them took over. A listener may also destroy the controller, in
 * which case the notify methods return false and the caller must leave without touching a member.
 */
#include "engine/animation/animation_controller.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Shares of a duration carry rounding noise (500 ms × 0.01 is 5.0000000000000044 ms); time within
// a nanosecond of a run's end counts as the end.
constexpr std::chrono::duration<double, std::milli> kSlack{1e-6};

// The whole milliseconds to wait for a frame that falls `remaining` from now, at least one.
Millis delayFor(std::chrono::duration<double, std::milli> remaining) {
  // The slack comes off before rounding up, so 5.0000000000000044 ms waits 5 ms and not 6, while
  // 5.2 ms still waits 6.
  return std::max(Millis(1), Millis(std::llround(std::ceil((remaining - kSlack).count()))));
}

}  // namespace

AnimationController::AnimationController(Scheduler& scheduler, Millis duration,
                                         std::optional<Millis> reverseDuration)
    : scheduler_(&scheduler), duration_(duration), reverseDuration_(reverseDuration) {}

AnimationController::~AnimationController() {
  *alive_ = false;
  // The timer callbacks capture `this`, so none may fire after this point.
  ticker_.cancel();
  for (auto& l : listeners_) l.state->cancelled = true;
  for (auto& l : statusListeners_) l.state->cancelled = true;
}

double AnimationController::curvedValue() const {
  // The latched direction wins over the status: a run that left 0 forward and turned round at 0.5
  // is still read through `curve_`, although the status is now Reverse.
  const Direction d = curveDirection_.value_or(
      status_ == AnimationStatus::Reverse ? Direction::Reverse : Direction::Forward);
  return (d == Direction::Forward ? curve_ : reverseCurve()).transform(value_);
}

void AnimationController::forward() {
  direction_ = Direction::Forward;
  // With 400 ms set and the value at 0.25, the run takes 300 ms. `direction_` is set first because
  // start() derives the status from it.
  start(1.0, FMillis(duration_) * (1 - value_), std::nullopt, {});
}

void AnimationController::reverse() {
  direction_ = Direction::Reverse;
  start(0.0, FMillis(reverseDuration_.value_or(duration_)) * value_, std::nullopt, {});
}

void AnimationController::animateTo(double target, std::optional<Millis> duration,
                                    std::optional<Curve> curve, std::function<void()> onDone) {
  // A NaN target leaves a current run going and drops `onDone` uncalled.
  if (std::isnan(target)) return;
  target = std::clamp(target, 0.0, 1.0);
  // An equal target keeps the old direction, which still decides the status when the value rests
  // between 0 and 1.
  if (target != value_) direction_ = target > value_ ? Direction::Forward : Direction::Reverse;
  const FMillis length =
      duration ? FMillis(*duration) : FMillis(duration_) * std::abs(target - value_);
  start(target, length, std::move(curve), std::move(onDone));
}

void AnimationController::stop() {
  // Nobody is notified, and the run's `onDone` is discarded.
  endRun();
}

void AnimationController::reset() {
  setValue(0);
}

void AnimationController::setValue(double v) {
  if (std::isnan(v)) return;
  const std::uint64_t id = endRun();
  v = std::clamp(v, 0.0, 1.0);
  if (value_ != v) {
    value_ = v;
    if (!notifyTick()) return;
  }
  // A different id means a tick listener started, stopped or set something itself, and its status
  // must not be overwritten.
  if (runId_ == id) setStatus(restingStatus());
}

Handle AnimationController::addListener(std::function<void()> onTick) {
  // Sweeping here as well as in notify() keeps cancelled entries from piling up when no
  // notification happens.
  std::erase_if(listeners_, [](const Listener& l) { return l.state->cancelled.load(); });
  if (!onTick) return Handle();
  auto state = std::make_shared<CancelState>();
  listeners_.push_back({state, std::move(onTick)});
  return Handle(state);
}

Handle AnimationController::addStatusListener(std::function<void(AnimationStatus)> onStatus) {
  std::erase_if(statusListeners_,
                [](const StatusListener& l) { return l.state->cancelled.load(); });
  if (!onStatus) return Handle();
  auto state = std::make_shared<CancelState>();
  statusListeners_.push_back({state, std::move(onStatus)});
  return Handle(state);
}

void AnimationController::start(double target, FMillis duration, std::optional<Curve> curve,
                                std::function<void()> onDone) {
  endRun();
  // Holding the target already counts as arrival even if a duration was given, so no timer is
  // armed.
  if (duration <= FMillis(0) || target == value_) {
    jumpTo(target, std::move(onDone));
    return;
  }
  from_ = value_;
  to_ = target;
  startedAt_ = scheduler_->now();
  runDuration_ = duration;
  runCurve_ = std::move(curve);
  onDone_ = std::move(onDone);
  ++runId_;
  // A run of at most one frame needs a single timer at its end; a longer one ticks every 16 ms.
  ticker_ = duration <= FMillis(kFrame) ? scheduler_->after(delayFor(duration), [this] { tick(); })
                                        : scheduler_->every(kFrame, [this] { tick(); });
  // Comes last because a status listener may replace the run or destroy the controller.
  setStatus(direction_ == Direction::Forward ? AnimationStatus::Forward : AnimationStatus::Reverse);
}

void AnimationController::jumpTo(double target, std::function<void()> onDone) {
  // If a tick listener changes the id, the status is left to that listener, but `onDone` still
  // runs.
  const std::uint64_t id = runId_;
  const std::shared_ptr<bool> alive = alive_;
  if (value_ != target) {
    value_ = target;
    if (!notifyTick()) return;
  }
  if (runId_ == id && !setStatus(restingStatus())) return;
  if (onDone && *alive) onDone();
}

void AnimationController::tick() {
  const FMillis elapsed = scheduler_->now() - startedAt_;
  if (elapsed >= runDuration_ - kSlack) {
    finishRun();
    return;
  }
  const double t = elapsed / runDuration_;
  const double shaped = runCurve_ ? runCurve_->transform(t) : t;
  // From 0.2 to 0.8 at a shaped progress of 0.5 gives 0.5. The clamp cuts off an overshooting run
  // curve, whereas curvedValue() lets overshoot through.
  value_ = std::clamp(from_ + (to_ - from_) * shaped, 0.0, 1.0);
  // The last frame lands exactly on the end time rather than up to a frame late.
  const FMillis remaining = runDuration_ - elapsed;
  // A 100 ms run ticking on time reaches 96 ms with 4 ms left, so a single 4 ms timer replaces the
  // repeating one. This happens before notifyTick(), so a listener that stops the run cancels the
  // new timer.
  if (remaining < FMillis(kFrame)) {
    ticker_.cancel();
    ticker_ = scheduler_->after(delayFor(remaining), [this] { tick(); });
  }
  notifyTick();
}

void AnimationController::finishRun() {
  const double target = to_;
  // Moved out first because endRun() clears `onDone_`.
  std::function<void()> done = std::move(onDone_);
  const std::uint64_t id = endRun();
  const std::shared_ptr<bool> alive = alive_;
  value_ = target;
  if (!notifyTick()) return;
  // A tick listener may have started another run or set the value; that one owns the status.
  if (runId_ == id && !setStatus(restingStatus())) return;
  // The run did reach its target, so its follow-up runs even if a listener moved on meanwhile.
  if (done && *alive) done();
}

std::uint64_t AnimationController::endRun() {
  ticker_.cancel();
  ticker_ = Handle();
  onDone_ = nullptr;
  runCurve_.reset();
  // The id changes even when nothing is running, so a stop() from inside a listener also counts as
  // taking over.
  return ++runId_;
}

bool AnimationController::setStatus(AnimationStatus s) {
  if (s == status_) return true;
  status_ = s;
  if (s == AnimationStatus::Forward || s == AnimationStatus::Reverse) {
    // Latched only when leaving rest and before listeners are told, so a reversal half-way keeps
    // its curve and listeners already read the right one.
    if (!curveDirection_)
      curveDirection_ = s == AnimationStatus::Forward ? Direction::Forward : Direction::Reverse;
  } else {
    curveDirection_.reset();
  }
  return notifyStatus(s);
}

AnimationStatus AnimationController::restingStatus() const {
  if (value_ >= 1) return AnimationStatus::Completed;
  if (value_ <= 0) return AnimationStatus::Dismissed;
  return direction_ == Direction::Forward ? AnimationStatus::Forward : AnimationStatus::Reverse;
}

template <typename Entry, typename Call>
bool AnimationController::notify(std::vector<Entry>& entries, Call call) {
  // Erasing is harmless to an outer notification on the stack, which walks its own snapshot.
  std::erase_if(entries, [](const Entry& e) { return e.state->cancelled.load(); });
  if (entries.empty()) return true;
  // A snapshot: listeners may add, cancel or destroy while we iterate.
  const std::vector<Entry> snapshot = entries;
  const std::shared_ptr<bool> alive = alive_;
  for (const Entry& e : snapshot) {
    // An entry cancelled by an earlier listener in this round is skipped; one added during the
    // round waits for the next.
    if (e.state->cancelled) continue;
    call(e.fn);
    // `alive` is a local copy because the member is gone once the controller is destroyed.
    if (!*alive) return false;
  }
  return true;
}

bool AnimationController::notifyTick() {
  return notify(listeners_, [](const std::function<void()>& fn) { fn(); });
}

bool AnimationController::notifyStatus(AnimationStatus s) {
  return notify(statusListeners_, [s](const std::function<void(AnimationStatus)>& fn) { fn(s); });
}

}  // namespace engine
