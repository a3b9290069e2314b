#include <gtest/gtest.h>

#include "app/pages/main_page.h"
#include "app/untils/my_consts.h"
#include "boards_fixture.h"
#include "engine/platform/asset_path.h"

using boards_test::BoardsHarness;

namespace {

struct MainPageTest : ::testing::Test {
  BoardsHarness h{BoardsHarness::routesWithBlank({"/login", "/finalMatch", "/top3Page"})};

  void answerLoads(bool ok, int count) {
    for (int i = 0; i < count && !h.sounds->pending.empty(); ++i) {
      auto [path, done] = std::move(h.sounds->pending.front());
      h.sounds->pending.erase(h.sounds->pending.begin());
      done(ok, {});
    }
  }
};

}  // namespace

// Catches a main page that waits for its sounds before showing, preloads in parallel, or keeps
// loading after a failure.
TEST_F(MainPageTest, PreloadsTheSixEffectsOneByOneBesideTheScreen) {
  h.navigator().pushNamed("/main");
  EXPECT_EQ(h.route(), "/main");
  ASSERT_EQ(h.sounds->loads.size(), 1u);
  EXPECT_EQ(h.sounds->loads[0], engine::assetPath("assets/sounds/FristMarkerSound.mp3"));
  answerLoads(true, 3);
  EXPECT_EQ(h.sounds->loads.back(), engine::assetPath("assets/sounds/start.mp3"));
  answerLoads(false, 1);
  EXPECT_EQ(h.sounds->loads.size(), 4u);
  MyConsts::sounds().play("CompleteSound");
  MyConsts::sounds().play("BtnClick");
  EXPECT_EQ(h.sounds->plays[engine::assetPath("assets/sounds/CompleteSound.mp3")], 1);
  EXPECT_EQ(h.sounds->plays[engine::assetPath("assets/sounds/btn.mp3")], 0);
}

// Catches sounds released (or their loading stopped) with a main page that closes, whether it is
// popped or closed by the navigator's history limit: the camera pages opened later still play.
TEST(MainPageSounds, ClosingTheMainPageKeepsTheSounds) {
  struct Case {
    const char* what;
    int loadedBeforeClose;
  };
  for (const Case& c : {Case{"loaded", 6}, Case{"still loading", 2}}) {
    SCOPED_TRACE(c.what);
    BoardsHarness b{BoardsHarness::routesWithBlank({"/login"})};
    b.navigator().pushNamed("/login");
    b.navigator().pushNamed("/main");
    for (int i = 0; i < c.loadedBeforeClose; ++i) {
      ASSERT_FALSE(b.sounds->pending.empty());
      auto [path, done] = std::move(b.sounds->pending.front());
      b.sounds->pending.erase(b.sounds->pending.begin());
      done(true, {});
    }
    b.advance(1000);
    b.navigator().pop();
    b.advance(1000);
    while (!b.sounds->pending.empty()) {
      auto [path, done] = std::move(b.sounds->pending.front());
      b.sounds->pending.erase(b.sounds->pending.begin());
      done(true, {});
    }
    for (const auto& e : SoundManager::effects()) {
      EXPECT_EQ(b.sounds->releases[engine::assetPath(e.asset)], 0) << e.name.toStdString();
      MyConsts::sounds().play(e.name);
      EXPECT_EQ(b.sounds->plays[engine::assetPath(e.asset)], 1) << e.name.toStdString();
    }
  }
}

// Catches a main page whose history trim silences the race: from the bracket, heat after heat
// through "/video03" and the camera page (blank here) and back, the history passes its limit and
// closes the one main page; the countdown sound still plays in every heat.
TEST(MainPageHistory, TrimmedMainPageLeavesTheSoundsToTheRace) {
  BoardsHarness b{BoardsHarness::routesWithBlank(
      {"/login", "/finalMatch", "/competitionDetailCameraPage", "/video03", "/video02"})};
  b.navigator().pushNamed("/login");
  b.open("/main");
  while (!b.sounds->pending.empty()) {
    auto [path, done] = std::move(b.sounds->pending.front());
    b.sounds->pending.erase(b.sounds->pending.begin());
    done(true, {});
  }
  b.open("/video02");
  b.open("/finalMatch");
  const QString start = engine::assetPath("assets/sounds/start.mp3");
  for (int heat = 1; heat <= 10; ++heat) {
    b.open("/video03");
    b.open("/competitionDetailCameraPage");
    MyConsts::sounds().play("Start");
    EXPECT_EQ(b.sounds->plays[start], heat) << "heat " << heat;
    b.open("/video03");
    b.open("/finalMatch");
  }
  const auto routes = b.navigator().routeNames();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), QString("/main")), 0)
      << "the history limit closed the main page";
}
