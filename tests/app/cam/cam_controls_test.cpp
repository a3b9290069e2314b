#include <gtest/gtest.h>

#include "app/pages/parts/cam/cam_btn.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/cam_start_btn.h"
#include "app/pages/parts/cam/cam_start_show.h"
#include "app/pages/parts/cam/cam_time_line.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/pages/parts/cam/race_control.h"
#include "cam_fixture.h"
#include "engine/ui/toast_host.h"

namespace {

// The race controls on one bus, with the events they fire recorded.
class CamControlsTest : public ::testing::Test {
 protected:
  CamControlsTest() {
    sounds = cam_testing::recordSounds(h.scheduler);
    auto& bus = EventManager::eventBus();
    subs.push_back(
        bus.on<CamControlEvent>([this](const CamControlEvent& e) { controls.push_back(e.type); }));
    subs.push_back(
        bus.on<TrackMoveEvent>([this](const TrackMoveEvent& e) { moves.push_back(e.type); }));
    h.advance(0);
  }

  testing_support::AppHarness h;
  cam_testing::SoundLog sounds;
  std::vector<engine::Handle> subs;
  std::vector<ControlType> controls, moves;
};

// Catches a lap target that does not cycle 3..9, 1, or that changes while a race runs.
TEST_F(CamControlsTest, LapTargetCyclesAndLocks) {
  CamNumber number(h.scheduler);
  h.advance(0);
  for (int i = 0; i < 6; ++i) number.onTap();
  EXPECT_EQ(number.value(), 9);
  number.onTap();
  EXPECT_EQ(number.value(), 1);
  EXPECT_EQ(MyConsts::lapCount(), 1);
  EventManager::eventBus().fire(CamControlEvent{ControlType::start});
  h.advance(0);
  number.onTap();
  EXPECT_EQ(number.value(), 1);
  EventManager::eventBus().fire(CamControlEvent{ControlType::restart});
  h.advance(0);
  number.onTap();
  EXPECT_EQ(number.value(), 2);
}

// Catches a clock that starts on START instead of the countdown's end, restarts at zero after a
// stop, keeps time after RESTART, or redraws when the text did not change.
TEST_F(CamControlsTest, ClockRunsPausesResumesResets) {
  auto clock = std::make_shared<RaceClock>();
  CamTimeLine line(h.scheduler, clock);
  h.advance(0);
  auto& bus = EventManager::eventBus();
  bus.fire(CamControlEvent{ControlType::start});
  h.advance(1000);
  EXPECT_EQ(line.text(), "00:00:000") << "the first start waits for the countdown";
  bus.fire(TrackMoveEvent{ControlType::start});
  h.advance(2000);
  EXPECT_TRUE(line.running());
  bus.fire(CamControlEvent{ControlType::stop});
  h.advance(0);
  const QString paused = line.text();
  h.advance(5000);
  EXPECT_EQ(line.text(), paused);
  bus.fire(CamControlEvent{ControlType::start});
  h.advance(1000);
  EXPECT_NEAR(clock->elapsed(h.scheduler.steadyNow()).count(), 3000, 40);
  line.tick();
  const int changes = line.textChanges();
  line.tick();  // same instant, same text: no redraw
  EXPECT_EQ(line.textChanges(), changes);
  bus.fire(CamControlEvent{ControlType::restart});
  h.advance(1000);
  EXPECT_EQ(line.text(), "00:00:000");
  EXPECT_FALSE(line.running());
  bus.fire(CamControlEvent{ControlType::start});
  h.advance(1000);
  EXPECT_EQ(line.text(), "00:00:000") << "after a restart the countdown starts the clock again";
}

// Catches START/STOP firing the wrong events: the first START leaves the track to the countdown,
// a resume fires TrackMoveEvent(start) and switches detection on, RESTART returns it to "START".
TEST_F(CamControlsTest, StartStopResumeRestart) {
  RaceControl race(h.scheduler, h.context().eventBus(), h.context().values());
  CamStartBtn button(h.scheduler, race);
  CamBtn restart(h.scheduler, CamBtn::kRestart, race);
  h.advance(0);
  button.onTap();
  h.advance(0);
  EXPECT_EQ(controls, std::vector<ControlType>{ControlType::start});
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(button.label(), "STOP");
  EXPECT_TRUE(MyConsts::isRaceStarted());
  button.onTap();
  h.advance(0);
  EXPECT_EQ(moves, std::vector<ControlType>{ControlType::stop});
  MyConsts::isAruco() = false;
  button.onTap();
  h.advance(0);
  EXPECT_EQ(moves.back(), ControlType::start);
  EXPECT_TRUE(MyConsts::isAruco());
  restart.onTap();
  h.advance(0);
  EXPECT_EQ(controls.back(), ControlType::restart);
  EXPECT_EQ(moves.back(), ControlType::restart);
  EXPECT_FALSE(MyConsts::isRaceStarted());
  EXPECT_EQ(button.label(), "START");
  EXPECT_FALSE(button.startedOnce());
  EXPECT_EQ(std::count(sounds->begin(), sounds->end(), "BtnClick"), 4);
}

// Catches FINISH leaving during a started race, or not leaving after RESTART.
TEST_F(CamControlsTest, FinishOnlyAfterRestart) {
  RaceControl race(h.scheduler, h.context().eventBus(), h.context().values());
  CamBtn finish(h.scheduler, CamBtn::kFinish, race);
  MyConsts::isRaceStarted() = true;
  MyConsts::isOnBoards() = false;
  finish.onTap();
  h.advance(0);
  EXPECT_TRUE(controls.empty());
  EXPECT_FALSE(MyConsts::isOnBoards());
  MyConsts::isRaceStarted() = false;
  finish.onTap();
  h.advance(0);
  EXPECT_EQ(controls, std::vector<ControlType>{ControlType::finish});
  EXPECT_TRUE(MyConsts::isOnBoards());
  EXPECT_EQ(sounds->back(), "Finish");
}

// Catches a countdown whose pictures do not change each second, whose start event is not at
// 3,850 ms, or that still fires after it was removed.
TEST_F(CamControlsTest, CountdownFiresTheStartAtItsEnd) {
  auto show = std::make_unique<CamStartShow>(h.scheduler, QSizeF(1920, 1080));
  EXPECT_EQ(sounds->back(), "Start");
  for (int step = 0; step < 4; ++step) {
    EXPECT_EQ(show->step(), step);
    if (step < 3) h.advance(1000);
  }
  EXPECT_EQ(show->pictureHeight(), 324);
  h.advance(849);
  EXPECT_TRUE(moves.empty());
  h.advance(1);
  EXPECT_EQ(moves, std::vector<ControlType>{ControlType::start});

  moves.clear();
  show = std::make_unique<CamStartShow>(h.scheduler, QSizeF(1920, 1080));
  h.advance(1500);
  show.reset();
  h.advance(5000);
  EXPECT_TRUE(moves.empty());
}

}  // namespace
