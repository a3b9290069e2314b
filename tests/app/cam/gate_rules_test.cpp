#include <gtest/gtest.h>

#include "app/pages/parts/cam/gate_rules.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_clock.h"
#include "cam_fixture.h"

namespace {

using cam_testing::pilot;

constexpr int kGate1 = 67, kGate2 = 21, kGate3 = 20;

// The timing rules of one view on a race clock started at t = 0, fed frames by capture time
// (seconds since the start), with the events they fire and the sounds they play recorded.
class GateRulesTest : public ::testing::Test {
 protected:
  GateRulesTest() {
    sounds = cam_testing::recordSounds(h.scheduler);
    auto& bus = EventManager::eventBus();
    subs.push_back(
        bus.on<ArucoEvent>([this](const ArucoEvent& e) { gates.push_back(e.aruco->gate); }));
    subs.push_back(bus.on<LapCountedEvent>([this](const LapCountedEvent& e) {
      laps.push_back(e.record);
      EXPECT_EQ(e.user->lapNum, e.lap) << "lapNum is set before the lap is announced";
    }));
    subs.push_back(bus.on<GatePassageEvent>(
        [this](const GatePassageEvent& e) { outcomes.push_back(e.outcome.kind); }));
    MyConsts::isAruco() = true;
    MyConsts::lapCount() = 3;
    clock->start(start);
  }
  engine::SteadyTime at(double s) const { return start + engine::fromSeconds(s); }
  // One detected frame captured at `s`, then the bus deliveries.
  void frame(double s, std::vector<MarkerRead> markers) {
    rules.onFrame(at(s), markers);
    h.advance(0);
  }
  // Gate marker `id` in every frame from `from` until before `to` (30 fps), its side growing as
  // 1/distance for a camera that reaches the gate at `to`; then empty frames for `quiet`
  // seconds so the passage ends.
  void pass(int id, double from, double to, double quiet = 0.5) {
    const double speed = 8.0 / (to - from);  // 8 m away at `from`
    double t = from;
    for (int i = 0; t < to - 1e-9; ++i, t = from + i / 30.0)
      frame(t, {{id, 400.0 / (speed * (to - t))}});
    for (double q = t; q < to + quiet; q += 1 / 30.0) frame(q, {});
  }

  testing_support::AppHarness h;
  cam_testing::SoundLog sounds;
  std::shared_ptr<UserVo> user = pilot("Ace");
  std::shared_ptr<RaceClock> clock = std::make_shared<RaceClock>();
  engine::SteadyTime start = h.scheduler.steadyNow();
  engine::Scope scope{h.scheduler};
  GateRules rules{user, scope, clock};
  std::vector<engine::Handle> subs;
  std::vector<QString> gates;
  std::vector<LapRecord> laps;
  std::vector<PassageOutcome::Kind> outcomes;
};

using Kind = PassageOutcome::Kind;

// Catches a gate announced or a sound played per frame instead of per passage: 50 frames of one
// gate are one event and one sound.
TEST_F(GateRulesTest, ManyFramesOnePassage) {
  pass(kGate1, 1.0, 1.0 + 50 / 30.0);
  EXPECT_EQ(gates, std::vector<QString>{"1"});
  EXPECT_EQ(outcomes, std::vector<Kind>{Kind::holeshot});
  EXPECT_EQ(*sounds, std::vector<QString>{"FristMarker"});
}

// Catches a frame whose second marker is ignored (the next gate seen through the current one),
// and an id outside the gate table taken for a gate.
TEST_F(GateRulesTest, EveryKnownMarkerInAFrameIsFollowed) {
  for (int i = 0; i < 10; ++i)
    frame(1 + i / 30.0, {{kGate1, 40.0 + 8 * i}, {kGate2, 10.0 + i}, {99, 50}});
  for (int i = 10; i < 40; ++i) frame(1 + i / 30.0, {{kGate2, 10.0 + 3 * i}});
  rules.flush(at(5));
  h.advance(0);
  EXPECT_EQ(gates, (std::vector<QString>{"1", "2"}));
}

// Catches laps counted away from gate "1", counted more than once for one crossing, or timed when
// the UI thread handled them rather than when the frames were captured.
TEST_F(GateRulesTest, LapsAtStartFinishTimedByCapture) {
  pass(kGate1, 1.0, 1.5);
  pass(kGate2, 4.0, 4.5);
  pass(kGate3, 7.0, 7.5);
  // The crossing frames are handled long after they were captured: the time stays theirs.
  h.advance(5000);
  pass(kGate1, 16.0, 17.0);  // gate "1" in view for a whole second
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_EQ(laps[0].lap, 1);
  EXPECT_NEAR(double(laps[0].crossing.count()) / 1e9, 17.0, 0.002);
  EXPECT_NEAR(double(laps[0].lapTime.count()) / 1e9, 17.0 - 1.5, 0.002);
  EXPECT_EQ(user->lapNum, 1);
  EXPECT_EQ(outcomes, (std::vector<Kind>{Kind::holeshot, Kind::gate, Kind::gate, Kind::lap}));
  // A pilot circling back through gate "1" two seconds later: recorded short, not counted.
  pass(kGate1, 19.0, 19.3);
  EXPECT_EQ(laps.size(), 1u);
  EXPECT_EQ(outcomes.back(), Kind::shortLap);
  EXPECT_EQ(rules.laps().records().back().flag, LapFlag::shortLap);
}

// Catches the finish: the lap at the target plays CompleteSound at once (no cooling), stops
// detection for the pilot until a start, and keeps the pilot's laps.
TEST_F(GateRulesTest, TheLapAtTheTargetFinishes) {
  MyConsts::lapCount() = 2;
  rules.onCamControl(ControlType::start);
  pass(kGate1, 1.0, 1.3);
  pass(kGate1, 10.0, 10.3);
  pass(kGate1, 20.0, 20.3);
  EXPECT_TRUE(rules.finished());
  EXPECT_EQ(user->lapNum, 2);
  EXPECT_EQ(sounds->back(), "CompleteSound");
  EXPECT_FALSE(rules.detecting());
  const auto seen = gates.size();
  pass(kGate2, 25.0, 25.3);
  EXPECT_EQ(gates.size(), seen) << "nothing after the finish";
  rules.onCamControl(ControlType::start);
  EXPECT_TRUE(rules.detecting());
}

// Catches a passage crossed in a pause counted, a stop that loses the passage under way, and a
// restart that keeps laps.
TEST_F(GateRulesTest, PausesStopsAndRestarts) {
  pass(kGate1, 1.0, 1.3);
  // Gate 2 crossed at 3.2 s, its passage still open when the race is stopped at 3.25 s.
  for (int i = 0; i < 6; ++i) frame(3.0 + i / 30.0, {{kGate2, 400.0 / (3.2 - (3.0 + i / 30.0))}});
  clock->pause(at(3.25));
  rules.onCamControl(ControlType::stop);
  h.advance(0);
  EXPECT_EQ(outcomes, (std::vector<Kind>{Kind::holeshot, Kind::gate})) << "ended at the stop";
  pass(kGate3, 4.0, 4.3);  // in the pause
  EXPECT_EQ(outcomes.back(), Kind::outsideRace);
  clock->start(at(10));
  rules.onCamControl(ControlType::restart);
  EXPECT_EQ(rules.laps().records().size(), 0u);
  EXPECT_FALSE(rules.lastGate());
  pass(kGate1, 11.0, 11.3);
  EXPECT_EQ(outcomes.back(), Kind::holeshot) << "a restarted race begins with a holeshot";
}

// Catches a passage that never ends when the camera stalls after it.
TEST_F(GateRulesTest, AStalledCameraStillEndsThePassage) {
  for (int i = 0; i < 8; ++i) frame(1.0 + i / 30.0, {{kGate1, 40.0 + 10 * i}});
  EXPECT_TRUE(gates.empty());
  rules.flush(at(3));
  h.advance(0);
  EXPECT_EQ(gates, std::vector<QString>{"1"});
}

// Catches a passage broken into pieces when its frames reach the rules late: the page's flush
// runs on the clock frames are handed in on, here 600 ms after their capture, and must not end a
// passage whose next frames are still on their way; no piece may come out as a "short" lap or
// with a crossing before the holeshot's.
TEST_F(GateRulesTest, FramesHandedInLateAreStillOnePassage) {
  const auto lag = engine::fromSeconds(0.6);
  auto deliver = [&](int id, double from, double to) {
    const double speed = 8.0 / (to - from);
    for (double t = from; t < to + 0.5; t += 1 / 30.0) {
      // The page's flush, every 100 ms, 150 ms behind the scheduler's clock.
      while (h.scheduler.steadyNow() + std::chrono::milliseconds(100) <= at(t) + lag) {
        h.advance(100);
        rules.flush(h.scheduler.steadyNow() - std::chrono::milliseconds(150));
      }
      std::vector<MarkerRead> markers;
      if (t < to) markers.push_back({id, 400.0 / (speed * (to - t))});
      frame(t, markers);
    }
  };
  deliver(kGate1, 1.0, 3.0);
  deliver(kGate2, 5.0, 6.0);
  deliver(kGate1, 16.0, 18.0);
  for (int i = 0; i < 20; ++i) {
    h.advance(100);
    rules.flush(h.scheduler.steadyNow() - std::chrono::milliseconds(150));
  }
  EXPECT_EQ(gates, (std::vector<QString>{"1", "2", "1"}));
  EXPECT_EQ(outcomes, (std::vector<Kind>{Kind::holeshot, Kind::gate, Kind::lap}));
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_NEAR(double(laps[0].lapTime.count()) / 1e9, 15.0, 0.01);
}

}  // namespace
