// A camera-timed event as the day goes: the bracket, then heat after heat from it (group →
// camera page → START → RESTART → FINISH → bracket), long after the history limit has closed the
// first screens. Every heat must sound like the first.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/models/data_model.h"
#include "app/pages/cam_page.h"
#include "app/pages/competition_page03.h"
#include "app/pages/parts/matchParts/match_bracket.h"
#include "app/untils/my_consts.h"
#include "app_flow.h"

namespace {

int count(const std::vector<QString>& played, const char* file) {
  return int(std::count(played.begin(), played.end(), QString::fromLatin1(file)));
}

// Catches sounds that go silent after a couple of heats (released with a screen the history limit
// closed): ten heats in a row from the bracket, each countdown plays its sound, and so do the
// START and FINISH buttons.
TEST(TenHeats, EveryCountdownPlaysFromTheFirstHeatToTheTenth) {
  e2e::AppFlow flow;
  testing_support::AppHarness& h = flow.harness();
  h.app->start();
  ASSERT_TRUE(flow.runUntil("/login", 15000));
  flow.run(1500);
  flow.typeAndEnter("42");
  ASSERT_TRUE(flow.runUntil("/main", 3000));
  flow.run(1000);
  flow.key(Qt::Key_3);
  ASSERT_TRUE(flow.runUntil("/finalMatch", 10000));
  flow.run(1500);

  for (int heat = 1; heat <= 10; ++heat) {
    SCOPED_TRACE("heat " + std::to_string(heat));
    auto* board = flow.page<CompetitionPage03>();
    ASSERT_NE(board, nullptr) << flow.route().toStdString();
    // The first-stage groups, one after another.
    std::vector<MatchBracket::GroupArea> groups;
    for (const auto& area : board->bracket()->groupAreas())
      if (area.code == 0) groups.push_back(area);
    ASSERT_FALSE(groups.empty());
    const auto& group = groups[std::size_t(heat - 1) % groups.size()];
    h.tap(board->bracket()->mapToScene(group.rect.center()));
    ASSERT_TRUE(flow.runUntil("/competitionDetailCameraPage", 10000)) << flow.route().toStdString();
    flow.run(500);

    const auto before = flow.soundsPlayed();
    flow.key(Qt::Key_Space);
    flow.run(3900);
    EXPECT_TRUE(MyConsts::isAruco()) << "the race runs";
    flow.key(Qt::Key_R);
    flow.run(500);
    flow.key(Qt::Key_F);
    ASSERT_TRUE(flow.runUntil("/finalMatch", 10000)) << flow.route().toStdString();
    flow.run(1500);
    const std::vector<QString> heard(flow.soundsPlayed().begin() + std::ptrdiff_t(before.size()),
                                     flow.soundsPlayed().end());
    EXPECT_GE(count(heard, "start.mp3"), 1) << "the countdown";
    EXPECT_GE(count(heard, "btn.mp3"), 2) << "START and RESTART";
    EXPECT_GE(count(heard, "finish.mp3"), 1) << "FINISH";
  }
  const auto routes = h.navigator().routeNames();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), QString("/main")), 0)
      << "the history limit closed the main page long ago";
}

}  // namespace
