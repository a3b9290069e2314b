#include <gtest/gtest.h>

#include <cmath>

#include "app/controllers/mian_page_controller.h"
#include "app/pages/competition_page02.h"
#include "app/pages/parts/line_3d.h"
#include "app/pages/parts/top_user_show_line.h"
#include "app/untils/my_consts.h"
#include "boards_fixture.h"

using boards_test::BoardsHarness;

namespace {

/// The top board opened with a service whose top list the test sets.
struct TopBoardTest : ::testing::Test {
  BoardsHarness h{BoardsHarness::routesWithBlank({"/main", "/finalMatch", "/top3Page"})};
  CompetitionPage02* board = nullptr;

  void answerTopWith(const QStringList& names) {
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i) {
      QJsonObject o = boards_test::userJson(names[i], 60 + i);
      o["ranking"] = i + 1;
      list.append(o);
    }
    h.fake->setDefault("/competitionUserTop",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer(list)));
  }
  void open() {
    MyConsts::competitionId() = 42;
    h.navigator().pushNamed("/topPage");
    board = dynamic_cast<CompetitionPage02*>(h.navigator().currentPage());
  }
  TopUserShowLine* row(int i) { return board->rows()[std::size_t(i)]; }
  std::size_t topFetches() { return h.fake->countFor("/competitionUserTop"); }
};

}  // namespace

// Catches a board that fetches on the wrong beat, hands back at the wrong tick, or leaves the
// selection or the first video's way pointing at the top board.
TEST_F(TopBoardTest, FetchesAtZeroFiveTenAndHandsBackAtFifteen) {
  answerTopWith({"a", "b"});
  MyConsts::isToTopPage() = true;
  MainPageController::of(h.context())->selectedIndex.set(1);
  open();
  h.advance(1);
  EXPECT_EQ(topFetches(), 1u);
  h.advance(10000);
  EXPECT_EQ(topFetches(), 3u);
  EXPECT_EQ(board->tickCount(), 2);
  h.advance(4998);
  EXPECT_EQ(h.route(), "/topPage");
  h.advance(1);
  EXPECT_EQ(h.route(), "/video");
  EXPECT_EQ(topFetches(), 3u);
  EXPECT_FALSE(MyConsts::isToTopPage());
  EXPECT_EQ(MainPageController::of(h.context())->selectedIndex.get(), 0);
  EXPECT_FALSE(board->timerRunning());
  h.advance(6600);
  EXPECT_EQ(h.route(), "/main");
}

// Catches rows that do not turn after a fetch, turn at once, or take the data before their blank
// back faces the viewer.
TEST_F(TopBoardTest, RowsTurnOverToTheNewDataHalfASecondAfterEachFetch) {
  answerTopWith({"a", "b"});
  DataModel::topUserslist() = {boards_test::user("old")};
  open();
  EXPECT_EQ(row(0)->nicknameText(), "old") << "rows open with the list as it is";
  EXPECT_EQ(row(0)->card()->visibleFace(), Line3D::Layer::Front);
  h.advance(499);
  EXPECT_FALSE(row(0)->turning());
  h.advance(1);  // the event, 500 ms after the answer
  h.advance(250);
  EXPECT_TRUE(row(0)->turning());
  EXPECT_EQ(row(0)->card()->visibleFace(), Line3D::Layer::Front);
  h.advance(250);
  EXPECT_EQ(row(0)->card()->visibleFace(), Line3D::Layer::Back);
  EXPECT_EQ(row(0)->nicknameText(), "old");
  h.advance(100);  // 600 ms after the forward start
  EXPECT_EQ(row(0)->nicknameText(), "a");
  h.advance(500);
  EXPECT_FALSE(row(0)->turning());
  EXPECT_DOUBLE_EQ(row(0)->xAngle(), 0);
  // A row further down its column starts 60 ms later per line; columns start together.
  EXPECT_EQ(row(13)->nicknameText(), "-");
}

// Catches wrong medal colours for short lists or missing "-" placeholders.
TEST_F(TopBoardTest, ShortListShowsDashesInThePlaceColours) {
  DataModel::topUserslist() = {boards_test::user("gold", 0), boards_test::user("silver", 75.5)};
  answerTopWith({"gold", "silver"});
  open();
  EXPECT_EQ(row(0)->nicknameText(), "gold");
  EXPECT_EQ(row(0)->timeText(), "0:00.00") << "a time of 0 is shown formatted";
  EXPECT_EQ(row(1)->timeText(), "1:15.50");
  for (int i : {2, 3, 26}) {
    EXPECT_EQ(row(i)->nicknameText(), "-");
    EXPECT_EQ(row(i)->uidsText(), "-");
    EXPECT_EQ(row(i)->timeText(), "-");
  }
  EXPECT_EQ(TopUserShowLine::_getUserIndexBgColor(0).rgba(), 0xFFFFD400u);
  EXPECT_EQ(TopUserShowLine::_getUserIndexBgColor(1).rgba(), 0xFFC4C4C4u);
  EXPECT_EQ(TopUserShowLine::_getUserIndexBgColor(2).rgba(), 0xFFB58D4Eu);
  EXPECT_EQ(TopUserShowLine::_getColor(2).rgba(), 0xFFB58D4Eu);
  EXPECT_EQ(TopUserShowLine::_getUserIndexBgColor(3), QColor(Qt::white));
  EXPECT_EQ(TopUserShowLine::_getColor(3).rgba(), 0xFF7100FFu);
  EXPECT_EQ(TopUserShowLine::_getColor(26).rgba(), 0xFF7100FFu);
}

// Catches a second event during a turn that is dropped, queued behind the first, or that leaves
// the row with the data of the first event's read.
TEST_F(TopBoardTest, RowsTurnAgainFromWhereverTheyAre) {
  DataModel::topUserslist() = {boards_test::user("v1")};
  answerTopWith({"v1"});
  open();
  h.advance(2000);  // the first fetch's turn is over
  auto fire = [] { EventManager::eventBus().fire(UpdateTopUsersDataEvent{}); };
  fire();
  h.advance(200);
  const double mid = row(0)->animationValue();
  EXPECT_GT(mid, 0);
  fire();          // while turning
  h.advance(400);  // 600 ms after the first forward start: the first read
  DataModel::topUserslist() = {boards_test::user("v2")};
  h.advance(150);
  EXPECT_EQ(row(0)->nicknameText(), "v1");
  h.advance(50);  // 600 ms after the second forward start
  EXPECT_EQ(row(0)->nicknameText(), "v2");
  h.advance(600);
  EXPECT_FALSE(row(0)->turning());
  EXPECT_EQ(row(0)->card()->visibleFace(), Line3D::Layer::Front);
  EXPECT_DOUBLE_EQ(row(0)->xAngle(), 0);
}

// Catches a board tap that fetches instead of only turning the rows, and a bottom-bar press
// that leaves the refresh running.
TEST_F(TopBoardTest, TapTurnsRowsAndTheBottomBarStopsTheTimer) {
  answerTopWith({"a"});
  open();
  h.advance(2000);
  const std::size_t fetched = topFetches();
  h.tap(QPointF(960, 1000));
  h.advance(60);
  EXPECT_TRUE(row(0)->turning());
  EXPECT_EQ(topFetches(), fetched);
  EventManager::eventBus().fire(BottomBarTapEvent{});
  h.advance(60000);
  EXPECT_EQ(topFetches(), fetched);
  EXPECT_EQ(h.route(), "/topPage");
  EXPECT_FALSE(board->timerRunning());
}

// Catches a failed fetch that leaves the rows unturned (they must still turn and reread).
TEST_F(TopBoardTest, FailedFetchStillTurnsTheRows) {
  h.fake->setDefault("/competitionUserTop", engine::FakeHttpTransport::failure("refused"));
  DataModel::topUserslist() = {boards_test::user("kept")};
  open();
  h.advance(560);
  EXPECT_TRUE(row(0)->turning());
  h.advance(2000);
  EXPECT_EQ(row(0)->nicknameText(), "kept") << "a failed fetch keeps the list";
}
