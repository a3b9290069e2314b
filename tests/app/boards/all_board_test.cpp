#include <gtest/gtest.h>

#include <QWindow>
#include <functional>

#include "app/controllers/mian_page_controller.h"
#include "app/models/channel_type.h"
#include "app/pages/competition_page01.h"
#include "app/pages/main_page.h"
#include "app/pages/main_video03.h"
#include "app/pages/parts/all_user_show_line.h"
#include "app/pages/parts/pause_watch.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "boards_fixture.h"

using boards_test::BoardsHarness;

namespace {

/// The all-participants board with `n` participants known before it opens, and a service that
/// keeps answering with the same list.
struct AllBoardTest : ::testing::Test {
  BoardsHarness h{BoardsHarness::routesWithBlank({"/finalMatch", "/top3Page"})};

  void start(int n) {
    DataModel::allUserslist() = boards_test::users(n);
    DataModel::lastAllUserslist() = DataModel::allUserslist();
    answerAllWith(n);
    h.fake->setDefault("/competitionUserTop",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer({})));
    MyConsts::competitionId() = 42;
    h.navigator().pushNamed("/main");
  }
  void answerAllWith(int n, const QString& prefix = "p") {
    QJsonArray list;
    for (int i = 0; i < n; ++i) list.append(boards_test::userJson(prefix + QString::number(i)));
    h.fake->setDefault("/competitionUserAll",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer(list)));
  }
  CompetitionPage01* board() {
    auto boards = h.findAll<CompetitionPage01>();
    return boards.empty() ? nullptr : boards.back();
  }
  AllUserShowLine* row(int cell) { return board()->rows()[std::size_t(cell)]; }
  std::vector<int> shownPositions() {
    std::vector<int> out;
    for (AllUserShowLine* r : board()->rows())
      out.push_back(r->showsParticipant() ? r->position() : -1);
    return out;
  }
  static std::vector<int> positions(int from, int count) {
    std::vector<int> out(27, -1);
    for (int i = 0; i < count; ++i) out[std::size_t(i)] = from + i;
    return out;
  }
  std::size_t topFetches() { return h.fake->countFor("/competitionUserTop"); }
};

}  // namespace

// Catches a one-page board that pages to an empty page, fetches the top list early, or does not
// move on to the top board (through "/video") after 15 s.
TEST_F(AllBoardTest, TwentySevenParticipantsShowOnePageThenTheTopBoard) {
  start(27);
  h.advance(1000);
  EXPECT_EQ(board()->maxPage(), 1);
  EXPECT_EQ(shownPositions(), positions(0, 27));
  h.advance(13999);
  EXPECT_EQ(h.route(), "/main");
  h.advance(1);
  EXPECT_EQ(h.route(), "/video");
  EXPECT_TRUE(MyConsts::isToTopPage());
  EXPECT_EQ(MainPageController::of(h.context())->selectedIndex.get(), 1);
  EXPECT_EQ(topFetches(), 0u) << "no early top fetch with a single page";
  EXPECT_FALSE(board()->pageTimerRunning());
  EXPECT_FALSE(board()->fetchTimerRunning());
  h.advance(6600);
  EXPECT_EQ(h.route(), "/topPage");
}

// Catches a second page that shows stale participants in the rows past the end, or a missing
// early fetch of the top list before the last page.
TEST_F(AllBoardTest, TwentyEightParticipantsLeaveOneRowOnTheSecondPage) {
  start(28);
  h.advance(15000);
  EXPECT_EQ(board()->currentPage(), 1);
  EXPECT_EQ(topFetches(), 1u) << "the page now shown is the last: fetch the top list ahead";
  h.advance(480 + 800 + 500);
  EXPECT_EQ(shownPositions(), positions(27, 1));
  EXPECT_EQ(row(0)->badgeText(), "28");
  EXPECT_DOUBLE_EQ(row(1)->animationValue(), 0);
  EXPECT_EQ(row(1)->position(), 1) << "a hidden row keeps its last participant";
  EXPECT_EQ(h.route(), "/main");
  h.advance(15000 - 1780);
  EXPECT_EQ(h.route(), "/video");
}

// Catches the cascade: rows of a column start 60 ms apart, top first, all columns at once; the
// new participant comes 800 ms after the row turned away.
TEST_F(AllBoardTest, PageTurnCascadesDownEachColumn) {
  start(60);
  h.advance(15000);
  h.advance(60 * 3 + 250);  // cell 3 is half way out, cell 4 has just started
  EXPECT_GT(row(3)->animationValue(), 0);
  EXPECT_LT(row(3)->animationValue(), 1);
  EXPECT_DOUBLE_EQ(row(3)->animationValue(), row(12)->animationValue());
  EXPECT_GT(row(4)->animationValue(), row(3)->animationValue());
  EXPECT_EQ(row(3)->position(), 3);
  h.advance(800 - 250 - 1);  // 1 ms before cell 3 takes its new participant
  EXPECT_EQ(row(3)->position(), 3);
  h.advance(1);
  EXPECT_EQ(row(3)->position(), 30);
  h.advance(1000);
  EXPECT_EQ(shownPositions(), positions(27, 27));
}

// Catches a board that pages, or moves on, with an empty list.
TEST_F(AllBoardTest, EmptyListNeverPages) {
  start(0);
  auto pages = h.countEvents<AllUsersPageChangeEvent>();
  h.advance(120000);
  EXPECT_EQ(board()->maxPage(), 0);
  EXPECT_EQ(*pages, 0);
  EXPECT_EQ(h.route(), "/main");
  EXPECT_EQ(shownPositions(), positions(0, 0));
}

// Catches a board left beneath a participant view that still pages or jumps to another screen.
TEST_F(AllBoardTest, PagesOnlyWhileTheBoardsRunByThemselves) {
  start(27);
  MyConsts::isOnBoards() = false;
  h.advance(60000);
  EXPECT_EQ(h.route(), "/main");
  EXPECT_EQ(board()->currentPage(), 0);
  EXPECT_TRUE(board()->pageTimerRunning()) << "the timer keeps ticking and does nothing";
  MyConsts::isOnBoards() = true;
  h.advance(15000);
  EXPECT_EQ(h.route(), "/video");
}

// Catches a wrong lane, group or argument list behind a row tap, or a tap that leaves the
// board's timers running.
TEST_F(AllBoardTest, RowTapOpensItsGroupOfThreeThroughTheThirdVideo) {
  start(40);
  MyConsts::channelNumBlue() = 6;
  h.advance(15000 + 480 + 800 + 500);
  AllUserShowLine* r = row(3);
  ASSERT_EQ(r->position(), 30);
  EXPECT_EQ(r->laneColor(), channelColor(ChannelType::blueChannel));
  EXPECT_EQ(DataModel::allUserslist()[30]->channelNum, 6);
  MyConsts::channelNumYellow() = 8;  // changed after the rows took their lanes
  auto taps = h.countEvents<BottomBarTapEvent>();
  h.tap(r->mapToScene(r->boundingRect().center()));
  EXPECT_FALSE(MyConsts::isOnBoards());
  EXPECT_EQ(h.route(), "/video03");
  auto* video = dynamic_cast<MainVideo03*>(h.navigator().currentPage());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->competitionId(), -1);
  EXPECT_EQ(video->numbers(), (QList<int>{30, 31, 32}));
  EXPECT_EQ(DataModel::allUserslist()[31]->channelNum, 8) << "lanes as they are at the tap";
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 1);
  EXPECT_FALSE(board()->pageTimerRunning());
  EXPECT_FALSE(board()->fetchTimerRunning());
  EXPECT_EQ(board()->currentPage(), 0);
}

// Catches a hidden row (past the end of the list) that still opens the participant it hid.
TEST_F(AllBoardTest, HiddenRowTakesNoTap) {
  start(28);
  h.advance(15000 + 480 + 800 + 500);
  ASSERT_FALSE(row(5)->showsParticipant());
  h.tap(row(5)->mapToScene(row(5)->boundingRect().center()));
  EXPECT_EQ(h.route(), "/main");
  EXPECT_TRUE(MyConsts::isOnBoards());
}

// Catches times shown raw, or a time of 0 shown as a time.
TEST_F(AllBoardTest, TimesShowAsMinutesOrDash) {
  DataModel::allUserslist() = {boards_test::user("a", 75.5, 0), boards_test::user("b", 9.5, 600)};
  DataModel::lastAllUserslist() = DataModel::allUserslist();
  h.navigator().pushNamed("/main");
  h.advance(1000);
  EXPECT_EQ(row(0)->score1Text(), "1:15.50");
  EXPECT_EQ(row(0)->score2Text(), "-");
  EXPECT_EQ(row(1)->score1Text(), "0:09.50");
  EXPECT_EQ(row(1)->score2Text(), "10:00.00");
  EXPECT_EQ(row(1)->nicknameText(), "b");
  EXPECT_EQ(row(1)->uidsText(), "u-b");
}

// Catches a changed list that does not redraw the board, or a redraw that resets the page count
// (the next step must go on to the fourth page).
TEST_F(AllBoardTest, ListChangeOnTheThirdPageRedrawsAndPagingGoesOn) {
  start(100);
  h.advance(30000 + 480 + 800 + 500);
  ASSERT_EQ(board()->currentPage(), 2);
  ASSERT_EQ(shownPositions(), positions(54, 27));
  answerAllWith(100, "q");  // every nickname changed
  h.advance(5000 - 1780);   // the 35 s fetch
  h.advance(1000);
  EXPECT_EQ(shownPositions(), positions(0, 27)) << "rebuilt rows start from the first page";
  EXPECT_EQ(row(0)->nicknameText(), "q0");
  EXPECT_EQ(board()->currentPage(), 2);
  h.advance(45000 - h.scheduler.now().count() + 480 + 800 + 500);
  EXPECT_EQ(board()->currentPage(), 3);
  EXPECT_EQ(shownPositions(), positions(81, 19));
}

// Catches a refresh period other than 5 s, a tap on the board that does not refetch, and a
// bottom-bar event that leaves a timer running or the page where it was.
TEST_F(AllBoardTest, FetchesEveryFiveSecondsUntilTheBottomBarStopsIt) {
  start(60);
  h.advance(20000);
  EXPECT_EQ(h.fake->countFor("/competitionUserAll"), 4u);
  h.tap(QPointF(960, 40));  // the title area: the board's own tap
  h.advance(1);
  EXPECT_EQ(h.fake->countFor("/competitionUserAll"), 5u);
  ASSERT_EQ(board()->currentPage(), 1);
  EventManager::eventBus().fire(BottomBarTapEvent{});
  h.scheduler.runPending();
  EXPECT_EQ(board()->currentPage(), 0);
  h.advance(60000);
  EXPECT_EQ(h.fake->countFor("/competitionUserAll"), 5u);
  EXPECT_EQ(board()->currentPage(), 0);
  EXPECT_EQ(h.route(), "/main");
}

// Catches timers that survive the window going to the background, or that start again.
TEST_F(AllBoardTest, PauseStopsBothTimersForGood) {
  start(60);
  h.advance(1000);
  board()->onAppPaused();
  h.advance(60000);
  EXPECT_EQ(board()->currentPage(), 0);
  EXPECT_EQ(h.fake->countFor("/competitionUserAll"), 0u);
  EXPECT_TRUE(PauseWatch::pausedState(Qt::ApplicationHidden));
  EXPECT_TRUE(PauseWatch::pausedState(Qt::ApplicationSuspended));
  EXPECT_FALSE(PauseWatch::pausedState(Qt::ApplicationInactive)) << "focus lost is no pause";
  EXPECT_TRUE(PauseWatch::pausedWindowState(Qt::WindowMinimized | Qt::WindowMaximized));
  EXPECT_FALSE(PauseWatch::pausedWindowState(Qt::WindowFullScreen));
}

// Catches a board whose pause watch is not wired to its window: minimising or hiding the window
// the board is shown in stops both timers; the window staying up (or only losing the focus)
// leaves them running.
TEST(AllBoardPause, MinimisingOrHidingTheWindowStopsTheBoard) {
  struct Case {
    const char* what;
    std::function<void(QWindow&)> act;
    bool stops;
  };
  const std::vector<Case> cases = {
      {"minimised", [](QWindow& w) { w.setWindowState(Qt::WindowMinimized); }, true},
      {"hidden", [](QWindow& w) { w.hide(); }, true},
      {"maximised", [](QWindow& w) { w.setWindowState(Qt::WindowMaximized); }, false},
      {"left alone", [](QWindow&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardsHarness h{BoardsHarness::routesWithBlank({"/finalMatch", "/top3Page"})};
    DataModel::allUserslist() = boards_test::users(60);
    QJsonArray list;
    for (int i = 0; i < 60; ++i) list.append(boards_test::userJson("p" + QString::number(i)));
    h.fake->setDefault("/competitionUserAll",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer(list)));
    h.fake->setDefault("/competitionUserTop",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer({})));
    h.navigator().pushNamed("/main");
    h.advance(1000);
    QWindow* window = h.canvas->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    c.act(*window);
    QCoreApplication::processEvents();
    h.advance(20000);
    auto* board = h.findAll<CompetitionPage01>().back();
    EXPECT_EQ(board->currentPage(), c.stops ? 0 : 1);
    EXPECT_EQ(h.fake->countFor("/competitionUserAll"), c.stops ? 0u : 4u);
  }
}

// Catches avatars fetched again when the pages turn or the board is rebuilt.
TEST_F(AllBoardTest, AvatarsComeFromTheCacheWhenPagesTurn) {
  start(30);
  h.settlePictures();
  h.advance(15000 + 1780);
  h.settlePictures();
  board()->redraw();
  h.settlePictures();
  h.advance(15000 + 1780);  // on to /video and the top board; /main stays beneath
  h.settlePictures();
  EXPECT_EQ(h.pictureFetches.size(), 30u);
  for (const auto& [url, count] : h.pictureFetches) EXPECT_EQ(count, 1) << url.toStdString();
  EXPECT_EQ(row(0)->avatar()->state(), NetwordImg::State::Loaded);
}

// Catches a whole cycle that breaks somewhere: all participants → "/video" → top ranking →
// "/video" → all participants, with the bottom-bar selection following.
TEST_F(AllBoardTest, BoardsCycleByThemselves) {
  start(20);
  auto& selected = MainPageController::of(h.context())->selectedIndex;
  h.advance(15000);
  EXPECT_EQ(h.route(), "/video");
  EXPECT_EQ(selected.get(), 1);
  h.advance(6600);
  EXPECT_EQ(h.route(), "/topPage");
  h.advance(15000);
  EXPECT_EQ(h.route(), "/video");
  EXPECT_EQ(selected.get(), 0);
  EXPECT_FALSE(MyConsts::isToTopPage());
  h.advance(6600);
  EXPECT_EQ(h.route(), "/main");
  EXPECT_EQ(h.findAll<CompetitionPage01>().size(), 2u) << "the first board stays beneath";
  h.advance(15000);
  EXPECT_EQ(h.route(), "/video") << "the new board pages by itself again";
}
