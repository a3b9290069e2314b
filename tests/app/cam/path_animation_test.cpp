#include <gtest/gtest.h>

#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/path_animation.h"
#include "cam_fixture.h"

namespace {

using cam_testing::gateEvent;
using cam_testing::pilot;

const std::vector<double> kPoints = {0, 0.154, 0.286, 0.468, 0.646, 0.86, 1};

// One pilot's mark on a straight 700-long track with competition 42's seven track points.
class PathAnimationTest : public ::testing::Test {
 protected:
  PathAnimationTest() {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(700, 0);
    anim = std::make_unique<PathAnimation>(h.kit(), user, path, kPoints);
    lapSub = EventManager::eventBus().on<LapCountedEvent>(
        [this](const LapCountedEvent& e) { lapEvents.push_back(e.lap); });
  }
  void gate(const QString& g, const std::shared_ptr<UserVo>& who = nullptr) {
    anim->onAruco(gateEvent(who ? who : user, g));
  }
  void advance(int ms) { h.advance(ms); }
  // The camera view counted lap `n` for this pilot (at a start/finish passage).
  void lapCounted(int n) {
    user->lapNum = n;
    anim->onLapCounted(LapCountedEvent{user, n, MyConsts::lapCount(), {}});
  }
  // Flies one whole lap from the start gate: gate "1", then "2".."6" each after the mark waits.
  void flyLap() {
    gate("1");
    for (int g = 2; g <= 6; ++g) {
      advance(3000);
      gate(QString::number(g));
    }
    advance(3000);
  }

  testing_support::AppHarness h;
  std::shared_ptr<UserVo> user = pilot("Ace");
  std::unique_ptr<PathAnimation> anim;
  engine::Handle lapSub;
  std::vector<int> lapEvents;
};

// Catches a mark that starts before gate "1", runs past the next gate, or a lap that is not
// N × 1.5 s long.
TEST_F(PathAnimationTest, GateOneStartsAndTheMarkWaitsAtTheNextGate) {
  EXPECT_EQ(anim->lapDuration(), engine::Millis(10500));
  advance(2000);
  EXPECT_EQ(anim->value(), 0);
  gate("1");
  advance(1000);
  EXPECT_TRUE(anim->running());
  EXPECT_NEAR(anim->value(), 1000.0 / 10500, 0.01);
  advance(3000);
  EXPECT_FALSE(anim->running());
  EXPECT_DOUBLE_EQ(anim->value(), 0.154);
  EXPECT_EQ(anim->currentIndex(), 1);
  EXPECT_NEAR(anim->avatarPos()->x(), 0.154 * 700 - 28, 1e-6);
  EXPECT_DOUBLE_EQ(user->raceTime, 0.154);
}

// Catches a missed gate that leaves the mark stuck: gate "3" seen while waiting for "2" jumps to
// gate 3's point in 300 ms and runs on to gate 4's.
TEST_F(PathAnimationTest, LaterGateJumpsPastAMissedOne) {
  gate("1");
  advance(3000);
  gate("3");
  EXPECT_TRUE(anim->fastForwarding());
  advance(300);
  EXPECT_NEAR(anim->value(), 0.286, 0.01);
  advance(5000);
  EXPECT_DOUBLE_EQ(anim->value(), 0.468);
  EXPECT_FALSE(anim->fastForwarding());
}

// Catches the animation counting a lap: a mark that reaches the end of the lap without a counted
// start/finish passage (a crash after the last gate) only goes back to the start.
TEST_F(PathAnimationTest, ReachingTheEndCountsNothing) {
  flyLap();
  EXPECT_EQ(anim->laps(), 0);
  EXPECT_EQ(user->lapNum, 0);
  EXPECT_EQ(anim->value(), 0);
  EXPECT_EQ(anim->currentIndex(), 0);
  EXPECT_TRUE(lapEvents.empty());
}

// Catches a counted lap that leaves the mark where it was, or a raceTime left stale.
TEST_F(PathAnimationTest, ACountedLapRunsTheMarkToTheEnd) {
  gate("1");
  advance(3000);
  gate("3");
  advance(1000);
  lapCounted(1);
  EXPECT_EQ(anim->laps(), 1);
  advance(400);
  EXPECT_EQ(anim->value(), 0) << "back at the start for the next lap";
  EXPECT_DOUBLE_EQ(user->raceTime, 1.0);
}

struct IgnoredCase {
  const char* name;
  QString gate;
  bool otherPilot;
};

// Catches events that should change nothing: another pilot's gate, a gate beyond the track, a
// label that is not a number.
TEST_F(PathAnimationTest, IgnoresForeignAndUnknownGates) {
  const IgnoredCase cases[] = {{"otherPilot", "1", true},
                               {"beyondTrack", "8", false},
                               {"seventhLabel", "7", false},
                               {"notANumber", "A", false},
                               {"zero", "0", false}};
  for (const auto& c : cases) {
    gate(c.gate, c.otherPilot ? pilot("Other", 1) : nullptr);
    advance(2000);
    EXPECT_EQ(anim->value(), 0) << c.name;
    EXPECT_EQ(anim->currentIndex(), 0) << c.name;
  }
}

// Catches events followed past the lap target, and a restart that leaves laps, lapNum, raceTime
// or the mark where they were.
TEST_F(PathAnimationTest, LapTargetThenRestart) {
  MyConsts::lapCount() = 2;
  flyLap();
  lapCounted(1);
  advance(400);
  flyLap();
  lapCounted(2);
  advance(400);
  EXPECT_EQ(anim->laps(), 2);
  gate("1");
  advance(3000);
  EXPECT_EQ(anim->value(), 0) << "events after the target are ignored";
  EXPECT_DOUBLE_EQ(user->raceTime, 2.0) << "a finished pilot keeps its progress";

  anim->onTrackMove(ControlType::restart);
  advance(400);
  EXPECT_EQ(anim->laps(), 0);
  EXPECT_EQ(user->lapNum, 0);
  EXPECT_EQ(user->raceTime, 0);
  EXPECT_EQ(anim->value(), 0);
  gate("1");
  advance(500);
  EXPECT_TRUE(anim->running()) << "a restarted pilot races again";
}

// Catches START moving a mark that waits for gate "1", and STOP/START not resuming in place.
TEST_F(PathAnimationTest, StartStopResume) {
  anim->onTrackMove(ControlType::start);
  advance(1000);
  EXPECT_EQ(anim->value(), 0);
  gate("1");
  advance(800);
  anim->onTrackMove(ControlType::stop);
  const double stopped = anim->value();
  advance(2000);
  EXPECT_EQ(anim->value(), stopped);
  anim->onTrackMove(ControlType::start);
  advance(3000);
  EXPECT_DOUBLE_EQ(anim->value(), 0.154);
}

// Catches gate "1" counting a lap on the map (one crossing read on many frames counted up to the
// lap target): start/finish passages never count here, and a gate seen during a jump is followed
// once the jump lands.
TEST_F(PathAnimationTest, GateOneNeverCountsAndJumpsQueue) {
  gate("1");
  advance(3000);
  gate("2");
  advance(100);
  gate("3");  // during the jump to gate 2
  for (int i = 0; i < 10; ++i) gate("1");
  advance(1000);
  EXPECT_EQ(anim->laps(), 0);
  EXPECT_TRUE(lapEvents.empty());
  EXPECT_EQ(anim->currentIndex(), 3) << "the gate seen during the jump is followed";
}

// Catches a STOP during a gate jump that leaves every later gate ignored.
TEST_F(PathAnimationTest, StopDuringAJumpKeepsGatesWorking) {
  gate("1");
  advance(3000);
  gate("2");
  advance(100);
  anim->onTrackMove(ControlType::stop);
  anim->onTrackMove(ControlType::start);
  advance(3000);
  gate("4");
  advance(300);
  EXPECT_NEAR(anim->value(), 0.468, 0.01);
}

// Catches a mark that does not listen on the bus (the camera views reach it only that way).
TEST_F(PathAnimationTest, FollowsEventsFromTheBus) {
  EventManager::eventBus().fire(gateEvent(user, "1"));
  advance(3000);
  EXPECT_DOUBLE_EQ(anim->value(), 0.154);
}

}  // namespace
