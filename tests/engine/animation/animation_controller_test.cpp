#include "engine/animation/animation_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/testing/manual_scheduler.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using S = AnimationStatus;

// A virtual clock that can jump ahead of the frame tasks, as when the UI thread was blocked.
class StallingScheduler : public ManualScheduler {
 public:
  Millis now() const override { return ManualScheduler::now() + lag_; }
  void stall(Millis d) { lag_ += d; }

 private:
  Millis lag_{0};
};

class ControllerTest : public testing::Test {
 protected:
  ControllerTest() {
    statusSub_ = c.addStatusListener([this](S s) { statuses.push_back(s); });
  }

  void expectIdle() {
    EXPECT_FALSE(c.isAnimating());
    EXPECT_EQ(sched.pendingCount(), 0u);
  }

  StallingScheduler sched;
  AnimationController c{sched, 500ms};
  std::vector<S> statuses;

 private:
  Handle statusSub_;
};

// Catches a run that ends a frame late, short of 1, or without Completed, and a ticker left behind.
TEST_F(ControllerTest, ForwardEndsExactlyAtOneOnTime) {
  c.forward();
  EXPECT_TRUE(c.isAnimating());
  sched.advance(250ms);
  EXPECT_DOUBLE_EQ(c.value(), 240.0 / 500);  // the frame at 240 ms
  sched.advance(249ms);
  EXPECT_LT(c.value(), 1.0);
  EXPECT_EQ(c.status(), S::Forward);
  sched.advance(1ms);
  EXPECT_EQ(c.value(), 1.0);
  EXPECT_EQ(c.status(), S::Completed);
  EXPECT_EQ(statuses, (std::vector<S>{S::Forward, S::Completed}));
  expectIdle();
}

struct ShareCase {
  const char* label;
  double from;
  bool reverse;
  std::optional<Millis> reverseDuration;
  Millis expected;
};

class ShareTest : public testing::TestWithParam<ShareCase> {};

// Catches runs that take the whole duration from the middle, or ignore the reverse duration.
TEST_P(ShareTest, RunTakesRemainingShareOfItsDuration) {
  const ShareCase& p = GetParam();
  ManualScheduler sched;
  AnimationController c(sched, 500ms, p.reverseDuration);
  c.setValue(p.from);
  p.reverse ? c.reverse() : c.forward();
  sched.advance(p.expected - 1ms);
  EXPECT_TRUE(c.isAnimating());
  EXPECT_GT(c.value(), 0.0);
  EXPECT_LT(c.value(), 1.0);
  sched.advance(1ms);
  EXPECT_EQ(c.value(), p.reverse ? 0.0 : 1.0);
  EXPECT_EQ(c.status(), p.reverse ? S::Dismissed : S::Completed);
  EXPECT_EQ(sched.pendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ShareTest,
    testing::Values(ShareCase{"forwardFromHalf", 0.5, false, 300ms, 250ms},
                    ShareCase{"forwardFromQuarter", 0.25, false, std::nullopt, 375ms},
                    ShareCase{"reverseFromHalf", 0.5, true, 300ms, 150ms},
                    ShareCase{"reverseWithoutOwnDuration", 0.5, true, std::nullopt, 250ms},
                    ShareCase{"reverseFromNearEnd", 0.8, true, 1000ms, 800ms},
                    ShareCase{"shorterThanAFrame", 0.99, false, std::nullopt, 5ms}),
    [](const auto& instance) { return std::string(instance.param.label); });

// Catches progress counted in ticks: after a stall the run must catch up with the clock.
TEST_F(ControllerTest, ProgressFollowsClockNotTickCount) {
  c.forward();
  sched.advance(16ms);
  EXPECT_DOUBLE_EQ(c.value(), 16.0 / 500);
  sched.stall(200ms);
  sched.advance(16ms);
  EXPECT_DOUBLE_EQ(c.value(), 232.0 / 500);
}

// Catches stop() that drops the value, flips the status or leaves the ticker running.
TEST_F(ControllerTest, StopKeepsValueAndResumes) {
  c.forward();
  sched.advance(100ms);
  const double held = c.value();
  c.stop();
  sched.advance(1000ms);
  EXPECT_EQ(c.value(), held);
  EXPECT_EQ(c.status(), S::Forward);
  expectIdle();
  c.forward();
  sched.advance(Millis(std::lround((1 - held) * 500)));
  EXPECT_EQ(c.status(), S::Completed);
}

// Catches wrong statuses after direct value changes and a reset that leaves a run going.
TEST_F(ControllerTest, SetValueAndResetSetStatusByValue) {
  c.setValue(1);
  c.setValue(0.3);  // last direction is forward
  c.reverse();
  sched.advance(32ms);
  c.setValue(0.6);  // keeps the reverse direction
  c.forward();
  sched.advance(32ms);
  c.reset();
  EXPECT_EQ(c.value(), 0.0);
  EXPECT_EQ(statuses,
            (std::vector<S>{S::Completed, S::Forward, S::Reverse, S::Forward, S::Dismissed}));
  expectIdle();
}

// Catches status blips when a run is asked for where the value already is, and a missing Reverse
// when a forward run is turned round half-way.
TEST_F(ControllerTest, StatusSequenceAcrossTurnsAndNoOpRuns) {
  c.reverse();  // already at 0
  EXPECT_TRUE(statuses.empty());
  c.forward();
  sched.advance(200ms);
  c.reverse();
  sched.advance(1000ms);
  c.setValue(1);
  c.forward();  // already at 1
  EXPECT_EQ(statuses, (std::vector<S>{S::Forward, S::Reverse, S::Dismissed, S::Completed}));
  expectIdle();
}

// Catches animateTo ignoring its curve or duration, reporting Completed short of 1, or calling
// its completion twice or after being stopped.
TEST_F(ControllerTest, AnimateToFollowsItsCurveAndReportsEnd) {
  int done = 0;
  const Curve sine = curves::easeInOutSine();
  c.animateTo(0.25, 200ms, sine, [&] { ++done; });
  sched.advance(96ms);
  EXPECT_NEAR(c.value(), 0.25 * sine.transform(96.0 / 200), 1e-12);
  sched.advance(104ms);
  EXPECT_EQ(c.value(), 0.25);
  EXPECT_EQ(c.status(), S::Forward);
  EXPECT_EQ(done, 1);
  expectIdle();

  c.animateTo(0);  // default length: a quarter of 500 ms
  sched.advance(124ms);
  EXPECT_GT(c.value(), 0.0);
  sched.advance(1ms);
  EXPECT_EQ(statuses, (std::vector<S>{S::Forward, S::Reverse, S::Dismissed}));

  c.animateTo(1, 100ms, std::nullopt, [&] { ++done; });
  sched.advance(50ms);
  c.stop();
  sched.advance(100ms);
  EXPECT_EQ(done, 1);
}

// Catches a zero-length run that waits for a frame or never finishes.
TEST_F(ControllerTest, ZeroLengthRunJumpsAtOnce) {
  int ticks = 0, done = 0;
  Handle sub = c.addListener([&] { ++ticks; });
  c.animateTo(0.4, 0ms, std::nullopt, [&] { ++done; });
  EXPECT_EQ(c.value(), 0.4);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(statuses, (std::vector<S>{S::Forward}));
  expectIdle();

  c.setDuration(0ms);
  c.forward();
  EXPECT_EQ(c.value(), 1.0);
  EXPECT_EQ(c.status(), S::Completed);
  expectIdle();
}

// Catches frames without a notification and a last frame that shows something other than 1.
TEST_F(ControllerTest, TickListenersSeeEveryFrameAndTheFinalValue) {
  std::vector<double> seen;
  Handle sub = c.addListener([&] { seen.push_back(c.value()); });
  c.forward();
  sched.advance(600ms);
  ASSERT_EQ(seen.size(), 32u);  // frames at 16 … 496 ms, then the end at 500 ms
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1.0);
}

// Catches iterating a listener list that changes under the loop: a listener that cancels itself
// runs once, the others keep running, and one added mid-frame starts with the next frame.
TEST_F(ControllerTest, ListenersMayCancelAndAddDuringATick) {
  int self = 0, other = 0, late = 0;
  Handle selfSub, lateSub;
  selfSub = c.addListener([&] {
    ++self;
    selfSub.cancel();
    if (!lateSub.active()) lateSub = c.addListener([&] { ++late; });
  });
  Handle otherSub = c.addListener([&] { ++other; });
  c.forward();
  sched.advance(48ms);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(other, 3);
  EXPECT_EQ(late, 2);
  EXPECT_FALSE(selfSub.active());
}

// Catches the gate-waiting pattern misbehaving: a tick listener that pins the value with a
// zero-length run must stop the controller right there, with no Completed.
TEST_F(ControllerTest, TickListenerCanPinTheValue) {
  Handle sub = c.addListener([&] {
    if (c.value() >= 0.3) c.animateTo(0.3, 0ms);
  });
  c.forward();
  sched.advance(1000ms);
  EXPECT_EQ(c.value(), 0.3);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), S::Completed), 0);
  expectIdle();
}

// Catches a completion callback lost because a status listener reset the controller on Completed
// (the lap-end pattern: reset at 1, then the follow-up step must still run).
TEST_F(ControllerTest, CompletionRunsAfterStatusListenerResets) {
  Handle sub = c.addStatusListener([&](S s) {
    if (s == S::Completed) c.reset();
  });
  int done = 0;
  c.animateTo(1, 300ms, curves::easeInOutSine(), [&] { ++done; });
  sched.advance(300ms);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(c.value(), 0.0);
  EXPECT_EQ(statuses, (std::vector<S>{S::Forward, S::Completed, S::Dismissed}));
  expectIdle();
}

// Catches use after free when a listener destroys the controller inside a notification, and a
// ticker left behind by a controller destroyed mid-run.
TEST(ControllerLifetimeTest, DestroyedFromListenerOrMidRun) {
  ManualScheduler sched;
  auto owned = std::make_unique<AnimationController>(sched, 100ms);
  int after = 0;
  Handle first = owned->addStatusListener([&](S s) {
    if (s == S::Completed) owned.reset();
  });
  Handle second = owned->addStatusListener([&](S s) { after += s == S::Completed; });
  owned->forward();
  sched.advance(100ms);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(second.active());
  EXPECT_EQ(sched.pendingCount(), 0u);

  owned = std::make_unique<AnimationController>(sched, 100ms);
  Handle tick = owned->addListener([&] { owned.reset(); });
  owned->forward();
  sched.advance(16ms);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(sched.pendingCount(), 0u);

  owned = std::make_unique<AnimationController>(sched, 100ms);
  owned->forward();
  owned.reset();
  EXPECT_EQ(sched.pendingCount(), 0u);
  sched.advance(200ms);
}

// Catches the curved value jumping when a run turns round half-way (forward curve 0.875 at the
// middle, flipped curve 0.125): the curve is kept until the value comes to rest.
TEST_F(ControllerTest, CurvedValueKeepsItsCurveUntilRest) {
  const Curve out = curves::easeOutCubic();
  c.setCurve(out);
  EXPECT_EQ(c.reverseCurve().name(), out.name());  // reverse defaults to the forward curve
  c.setReverseCurve(out.flipped());
  c.forward();
  sched.advance(240ms);
  const double before = c.curvedValue();
  EXPECT_NEAR(before, out.transform(0.48), 1e-12);
  c.reverse();
  EXPECT_EQ(c.curvedValue(), before);
  sched.advance(16ms);
  EXPECT_NEAR(c.curvedValue(), out.transform(c.value()), 1e-12);
  sched.advance(1000ms);
  EXPECT_EQ(c.curvedValue(), 0.0);

  c.setValue(1);
  c.reverse();
  sched.advance(240ms);
  EXPECT_NEAR(c.curvedValue(), out.flipped().transform(c.value()), 1e-12);
}

}  // namespace
}  // namespace engine
