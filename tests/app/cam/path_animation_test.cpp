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
    anim = std::make_unique<PathAnimation>(user, path, kPoints);
    lapSub = EventManager::eventBus().on<LapCountedEvent>(
        [this](const LapCountedEvent& e) { lapEvents.push_back(e.lap); });
  }
  void gate(const QString& g, const std::shared_ptr<UserVo>& who = nullptr) {
    anim->onAruco(gateEvent(who ? who : user, g));
  }
  void advance(int ms) { h.advance(ms); }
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

// Catches a lap end that is not counted, counted twice, or leaves the mark anywhere but the start;
// and a raceTime left stale after the lap is counted.
TEST_F(PathAnimationTest, LapEndsAtTheStartAfterGateSix) {
  flyLap();
  EXPECT_EQ(anim->laps(), 1);
  EXPECT_EQ(user->lapNum, 1);
  EXPECT_EQ(anim->value(), 0);
  EXPECT_EQ(anim->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(user->raceTime, 1.0);
  EXPECT_EQ(lapEvents, std::vector<int>{1});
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

// Catches events counted past the lap target, and a restart that leaves laps, lapNum, raceTime or
// the mark where they were.
TEST_F(PathAnimationTest, LapTargetThenRestart) {
  MyConsts::lapCount() = 2;
  flyLap();
  flyLap();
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

// Catches the double count of a lap whose last gates were missed: gate "1" seen while the mark
// waits at gate 3's point finishes the lap once.
TEST_F(PathAnimationTest, GateOneAfterMissedGatesCountsOneLap) {
  gate("1");
  advance(3000);
  gate("2");
  advance(3000);
  gate("1");
  advance(1000);
  EXPECT_EQ(anim->laps(), 1);
  EXPECT_EQ(lapEvents, std::vector<int>{1});
  EXPECT_EQ(anim->value(), 0);
}

// Catches a lap lost when the pilot crosses gate "1" while the mark still runs from gate 6's point
// to the end of the lap: the lap is counted and the next one starts from that crossing.
TEST_F(PathAnimationTest, GateOneWhileRunningToTheEndCountsTheLap) {
  gate("1");
  for (int g = 2; g <= 6; ++g) {
    advance(3000);
    gate(QString::number(g));
  }
  advance(600);  // jumped to 0.86, running towards 1.0
  ASSERT_TRUE(anim->running());
  ASSERT_LT(anim->value(), 1.0);
  gate("1");
  advance(400);
  EXPECT_EQ(anim->laps(), 1);
  gate("1");  // the same crossing, seen on the next frame: lap 2 begins
  advance(500);
  EXPECT_EQ(anim->laps(), 1);
  EXPECT_TRUE(anim->running());
  EXPECT_EQ(anim->currentIndex(), 1);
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
