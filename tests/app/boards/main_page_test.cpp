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

// Catches sounds released while a newer main page (and the race it leads to) still needs them,
// and sounds kept after the last main page closed.
TEST_F(MainPageTest, OnlyTheLastMainPageToCloseReleasesTheSounds) {
  h.navigator().pushNamed("/main");
  answerLoads(true, 6);
  h.advance(1000);
  h.navigator().pushNamed("/video");
  h.advance(7000);  // on to a second main page
  ASSERT_EQ(h.route(), "/main");
  answerLoads(true, 6);
  const QString marker = engine::assetPath("assets/sounds/MarkerSound.mp3");
  h.navigator().pop();  // the newer board goes; the first one is still open
  h.advance(1000);
  MyConsts::sounds().play("Marker");
  EXPECT_EQ(h.sounds->plays[marker], 1);
  EXPECT_EQ(h.sounds->releases[marker], 1) << "only the first page's player, when replaced";
}

// Catches the sounds not released when the main page closes.
TEST_F(MainPageTest, ClosingTheMainPageReleasesTheSounds) {
  h.navigator().pushNamed("/login");
  h.navigator().pushNamed("/main");
  answerLoads(true, 6);
  h.advance(1000);
  h.navigator().pop();
  h.advance(1000);
  for (const auto& e : SoundManager::effects())
    EXPECT_EQ(h.sounds->releases[engine::assetPath(e.asset)], 1) << e.name.toStdString();
  MyConsts::sounds().play("Marker");
  EXPECT_EQ(h.sounds->plays[engine::assetPath("assets/sounds/MarkerSound.mp3")], 0);
}
