#include <gtest/gtest.h>

#include "app/controllers/mian_page_controller.h"
#include "app/pages/main_video.h"
#include "app/pages/main_video02.h"
#include "app/pages/main_video03.h"
#include "app/untils/my_consts.h"
#include "boards_fixture.h"
#include "engine/platform/asset_path.h"

using boards_test::BoardsHarness;

namespace {

const QStringList kTargets = {"/login",
                              "/main",
                              "/topPage",
                              "/finalMatch",
                              "/top3Page",
                              "/CompetitionDetailPage",
                              "/competitionDetailCameraPage"};

struct VideosTest : ::testing::Test {
  std::shared_ptr<BoardsHarness::SeenArguments> seen =
      std::make_shared<BoardsHarness::SeenArguments>();
  BoardsHarness h{BoardsHarness::routesWithBlank(kTargets, seen)};

  MainVideoBase* video() { return dynamic_cast<MainVideoBase*>(h.navigator().currentPage()); }
};

/// What the clip does while the countdown runs.
enum class Clip { loads, fails, neverLoads };

}  // namespace

// Catches a lead-on that waits for the clip (or its end) instead of the fixed ticks, or that
// goes to the wrong board.
TEST_F(VideosTest, EachVideoLeadsOnAfterItsTicksWhateverTheClip) {
  struct Case {
    const char* route;
    bool toTop;
    int selected;
    int ms;
    const char* next;
  };
  const Case cases[] = {
      {"/video", false, 0, 6600, "/main"},         {"/video", true, 0, 6600, "/topPage"},
      {"/video02", false, 0, 6600, "/main"},       {"/video02", false, 1, 6600, "/topPage"},
      {"/video02", false, 2, 6600, "/finalMatch"}, {"/video02", false, 3, 6600, "/top3Page"},
  };
  for (const Case& c : cases) {
    for (Clip clip : {Clip::loads, Clip::fails, Clip::neverLoads}) {
      SCOPED_TRACE(
          QString("%1 clip %2 → %3").arg(c.route).arg(int(clip)).arg(c.next).toStdString());
      BoardsHarness fresh{BoardsHarness::routesWithBlank(kTargets)};
      MyConsts::isToTopPage() = c.toTop;
      MainPageController::of(fresh.context())->selectedIndex.set(c.selected);
      fresh.navigator().pushNamed(c.route);
      const engine::Millis start = fresh.scheduler.now();
      if (clip != Clip::neverLoads) {
        fresh.advance(50);
        ASSERT_TRUE(fresh.videos->pending);
        fresh.videos->pending(clip == Clip::loads, {});
      }
      fresh.scheduler.advance(start + engine::Millis(c.ms - 1) - fresh.scheduler.now());
      EXPECT_EQ(fresh.route(), c.route);
      fresh.advance(1);
      EXPECT_EQ(fresh.route(), c.next);
      EXPECT_FALSE(fresh.videos->playing) << "paused beneath the next route";
    }
  }
}

// Catches a third video that goes the wrong way, or changes the code or numbers on the way in.
TEST_F(VideosTest, ThirdVideoLeadsBackToTheBoardsOrIntoTheGroup) {
  struct Case {
    QVariantList args;
    bool onBoards;
    bool fpv;
    const char* next;
  };
  const QVariantList numbers = {30, 31, 32};
  const Case cases[] = {
      {{-1, numbers}, true, false, "/main"},
      {{4, QVariant()}, true, false, "/finalMatch"},
      {{}, true, false, "/finalMatch"},
      {{-1, numbers}, false, false, "/CompetitionDetailPage"},
      {{-1, numbers}, false, true, "/competitionDetailCameraPage"},
      {{2, QVariantList{3, 7, 11}}, false, true, "/competitionDetailCameraPage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    auto args = std::make_shared<BoardsHarness::SeenArguments>();
    BoardsHarness fresh{BoardsHarness::routesWithBlank(kTargets, args)};
    MyConsts::isOnBoards() = c.onBoards;
    MyConsts::isFpvType() = c.fpv;
    fresh.navigator().pushNamed("/video03", c.args);
    fresh.advance(3299);
    EXPECT_EQ(fresh.route(), "/video03");
    fresh.advance(1);
    EXPECT_EQ(fresh.route(), c.next);
    const QVariantList passed = (*args)[c.next];
    if (c.onBoards) {
      EXPECT_TRUE(passed.isEmpty()) << "the boards take no arguments";
    } else {
      ASSERT_EQ(passed.size(), 2);
      EXPECT_EQ(passed[0].toInt(), c.args[0].toInt());
      EXPECT_EQ(passed[1].toList(), c.args[1].toList());
    }
  }
}

// Catches missing arguments read as zeros instead of absent values.
TEST_F(VideosTest, ThirdVideoWithoutArgumentsHasNoCodeAndNoNumbers) {
  auto page = MainVideo03::fromArguments(h.context(), {});
  EXPECT_FALSE(page->competitionId().has_value());
  EXPECT_FALSE(page->numbers().has_value());
  auto withNull = MainVideo03::fromArguments(h.context(), {QVariant(), QVariant()});
  EXPECT_FALSE(withNull->numbers().has_value());
  auto given = MainVideo03::fromArguments(h.context(), {-1, QVariantList{0, 1, 2}});
  EXPECT_EQ(given->competitionId(), -1);
  EXPECT_EQ(given->numbers(), (QList<int>{0, 1, 2}));
}

// Catches a second video always playing the same clip, or a clip chosen outside the three.
TEST_F(VideosTest, SecondVideoPlaysTheClipTheRandomNumberPicks) {
  h.randomDraws = {2, 2, 0};
  for (int draw : {2, 2, 0}) {
    h.navigator().pushNamed("/video02");
    h.advance(10);
    EXPECT_EQ(video()->randomNum(), draw);
    EXPECT_EQ(h.videos->path, engine::assetPath(MainVideo02::kClips[draw]));
    h.advance(6600);  // on to /main
  }
}

// Catches a clip that starts before it is initialised, keeps playing beneath the next screen,
// is not released on close, or a release fault that escapes.
TEST_F(VideosTest, PlaysOnceInitialisedPausesAtTheEndAndReleasesOnClose) {
  h.open("/login");
  h.navigator().pushNamed("/video");
  h.advance(10);
  EXPECT_EQ(h.videos->plays, 0);
  EXPECT_EQ(h.videos->path, engine::assetPath("assets/videos/logo.mov"));
  h.videos->pending(true, {});
  EXPECT_EQ(h.videos->plays, 1);
  EXPECT_TRUE(h.videos->playing);
  const auto log = h.videos;
  h.advance(6600);
  EXPECT_FALSE(log->playing);
  EXPECT_EQ(log->releases, 0) << "beneath the next route, not closed";
  log->throwOnRelease = true;
  h.navigator().pop();  // the board goes: the video shows again, still paused
  h.advance(1000);
  EXPECT_FALSE(log->playing);
  h.navigator().pop();  // the video goes; its release fault is logged, not thrown
  h.advance(1000);
  EXPECT_EQ(log->releases, 1);
}

// Catches a clip that keeps playing when another screen is pushed over it before its end.
TEST_F(VideosTest, CoveredVideoPauses) {
  h.navigator().pushNamed("/video");
  h.advance(10);
  h.videos->pending(true, {});
  ASSERT_TRUE(h.videos->playing);
  h.navigator().pushNamed("/CompetitionDetailPage");
  EXPECT_FALSE(h.videos->playing);
}

// Catches a clip whose initialisation ends after the screen was covered and starts playing
// there.
TEST_F(VideosTest, LateInitialisationBeneathTheNextRouteDoesNotPlay) {
  h.navigator().pushNamed("/video03", {-1, QVariant()});
  MyConsts::isOnBoards() = true;
  h.advance(3300 + 1000);
  ASSERT_EQ(h.route(), "/main");
  h.allVideos.front()->pending(true, {});
  EXPECT_EQ(h.allVideos.front()->plays, 0);
}

// Catches a clip box that does not keep the clip's shape or is placed off the rules.
TEST(VideoLayout, FitsTheWidthAndCentres) {
  struct Case {
    double r;
    QSizeF view;
    QRectF box;
  };
  const Case cases[] = {
      {16.0 / 9.0, {1920, 1080}, {0, 0, 1920, 1080}},
      {2.0, {1920, 1080}, {0, 60, 1920, 960}},           // wider: bands above and below
      {4.0 / 3.0, {1920, 1080}, {0, -180, 1920, 1440}},  // narrower: cut top and bottom
      {1.0, {1920, 1080}, {0, -420, 1920, 1920}},        // before initialisation
      {0.5, {1920, 1080}, {0, 0, 1920, 3840}},           // portrait: its top part
      {0.75, {1920, 3840}, {-480, 0, 2880, 3840}},       // portrait on a narrower view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(MainVideoBase::_getVideoPlayRatio(c.r, c.view), c.box);
  }
}
