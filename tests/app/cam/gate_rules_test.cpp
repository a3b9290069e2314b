#include <gtest/gtest.h>

#include "app/pages/parts/cam/gate_rules.h"
#include "cam_fixture.h"

namespace {

using cam_testing::pilot;

// The gate rules of one view, with the events it fires and the sounds it plays recorded.
class GateRulesTest : public ::testing::Test {
 protected:
  GateRulesTest() {
    sounds = cam_testing::recordSounds(h.scheduler);
    sub = EventManager::eventBus().on<ArucoEvent>(
        [this](const ArucoEvent& e) { gates.push_back(e.aruco->gate); });
    MyConsts::isAruco() = true;
  }
  // One detected frame, then the bus deliveries.
  void frame(std::vector<int> ids) {
    rules.onIds(ids);
    h.advance(0);
  }

  testing_support::AppHarness h;
  cam_testing::SoundLog sounds;
  std::shared_ptr<UserVo> user = pilot("Ace");
  engine::Scope scope{h.scheduler};
  GateRules rules{user, scope};
  engine::Handle sub;
  std::vector<QString> gates;
};

// Catches a frame with two markers counting the second, and an unknown id that fires, plays or
// moves the last gate.
TEST_F(GateRulesTest, FirstKnownIdOnly) {
  frame({21, 67});
  EXPECT_EQ(gates, std::vector<QString>{"2"});
  frame({99});
  EXPECT_EQ(gates.size(), 1u);
  EXPECT_EQ(rules.lastGate(), QString("2"));
  EXPECT_EQ(*sounds, std::vector<QString>{"Marker"});
}

// Catches a repeated gate that plays again: 50 frames of one gate give 50 events, one sound.
TEST_F(GateRulesTest, SameGateFiftyFramesOneSound) {
  for (int i = 0; i < 50; ++i) frame({67});
  EXPECT_EQ(gates.size(), 50u);
  EXPECT_EQ(*sounds, std::vector<QString>{"FristMarker"});
}

// Catches a cooling that does not hold gate sounds for 2 s or never ends.
TEST_F(GateRulesTest, GateSoundsCoolForTwoSeconds) {
  frame({21});
  frame({20});  // another gate 0 s later: cooled
  h.advance(1999);
  frame({57});
  EXPECT_EQ(*sounds, std::vector<QString>{"Marker"});
  h.advance(1);
  frame({51});
  EXPECT_EQ(*sounds, (std::vector<QString>{"Marker", "Marker"}));
}

// Catches the finish: gate "1" at the lap target plays CompleteSound at once (no cooling), stops
// detection for the pilot until a start, and keeps the pilot's laps (so the ranking keeps a
// finished pilot ahead instead of dropping it to last).
TEST_F(GateRulesTest, GateOneAtTheTargetFinishes) {
  MyConsts::lapCount() = 2;
  user->lapNum = 1;
  frame({67});
  EXPECT_EQ(sounds->back(), "Marker");
  frame({21});
  user->lapNum = 2;
  frame({67});
  EXPECT_TRUE(rules.finished());
  EXPECT_EQ(user->lapNum, 2);
  EXPECT_EQ(sounds->back(), "CompleteSound");
  EXPECT_FALSE(rules.detecting());
  const auto seen = gates.size();
  frame({21});
  EXPECT_EQ(gates.size(), seen) << "no detection after the finish";
  rules.onCamControl(ControlType::start);
  EXPECT_TRUE(rules.detecting());
}

// Catches detection while timing is off, and a stop or restart that keeps the last gate.
TEST_F(GateRulesTest, TimingOffAndControls) {
  MyConsts::isAruco() = false;
  frame({67});
  EXPECT_TRUE(gates.empty());
  MyConsts::isAruco() = true;
  frame({67});
  rules.onCamControl(ControlType::stop);
  EXPECT_FALSE(rules.lastGate());
  frame({67});
  rules.onCamControl(ControlType::restart);
  EXPECT_FALSE(rules.lastGate());
}

}  // namespace
