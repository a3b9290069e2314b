// The group-match board: its eleven columns, its refresh cycle and what its taps open.
#include "app/pages/competition_page03.h"
#include "app/pages/bottomBar/main_bottom_btn.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/pages/parts/matchParts/match_user_show_line_for_zimu.h"
#include "app/untils/ok_toast.h"
#include "bracket_fixture.h"

using namespace bracket_tests;

namespace {

class Page03Test : public BracketFixture {
 protected:
  void SetUp() override {
    BracketFixture::SetUp();
    answerMatchWith({});
    page = open<CompetitionPage03>("/finalMatch");
    ASSERT_NE(page, nullptr);
  }
  static QVariantList args(int code, std::vector<int> members) {
    QVariantList list;
    for (int m : members) list << m;
    return {code, QVariant(list)};
  }
  QPointF centreOf(const MatchBracket::GroupArea& area) const {
    return page->bracket()->mapToScene(area.rect.center());
  }

  CompetitionPage03* page = nullptr;
};

QString join(const std::vector<MatchCell*>& cells, QString (*field)(const MatchCell*)) {
  QStringList out;
  for (const MatchCell* c : cells) out << field(c);
  return out.join(' ');
}

}  // namespace

// Catches a column built from the wrong table, in the wrong order, with the wrong delay steps or
// top offset, or a tap area that passes the wrong group code or members or treats the timer
// wrongly. One row per column of the board.
TEST_F(Page03Test, ElevenColumns) {
  struct Column {
    int column;
    const char* indexTexts;
    int delaySteps;
    double firstTop;
    std::vector<QVariantList> taps;
    bool stopsTimer;
  };
  const auto groups = [](int code) {
    std::vector<QVariantList> out;
    for (const auto& g : *DataModel::groupsForGroupCode(code)) out.push_back(args(code, g));
    return out;
  };
  const std::vector<Column> columns = {
      {1, "9 18 27 8 17 26 7 16 25 6 15 24 5 14 23 4 13 22 3 12 21 2 11 20 1 10 19", 0, 40,
       groups(0), true},
      {2, "C1 C2 C3 C4 C5 C6 C7 C8 C9 C10 C11 C12 C13 C14 C15 C16 C17 C18", 1, 60, {}, false},
      {3, "C9 C3 C15 C8 C2 C14 C7 C1 C13 C6 C18 C12 C5 C17 C11 C4 C16 C10", 2, 85, groups(1), true},
      {4, "B1 B2 B3 B4 B5 B6 B7 B8 B9 B10 B11 B12", 3, 110, {}, false},
      {5, "B3 B7 B11 B2 B6 B10 B1 B5 B9 B4 B8 B12", 4, 160, groups(2), true},
      {6, "A3 A6 A2 A7 A1 A8 A4 A5", 4, 180, groups(3), true},
      {7, "S1 S3 S2 S4", 6, 180, groups(4), true},
      {8, "SS3 SS4", 7, 40 + (945 - 600) / 2.0, {args(5, {3, 4})}, false},
      {9, "SS1 SS2", 8, 40 + (945 - 500) / 2.0, {args(5, {1, 2})}, false},
      {10, "SSS2 SSS3", 9, 290, {args(6, {1, 2, 3})}, false},
      {11, "SSS1", 10, 40 + (945 - 210) / 2.0 - 20, {args(6, {1, 2, 3})}, false},
  };
  answerMatchWith(fullBracket());  // every group decided
  DataModel::getCompetitionGetMatch(42);
  h.advance(400);  // a screen takes taps once it has faded in
  MatchBracket* bracket = page->bracket();
  for (const Column& c : columns) {
    const auto cells = bracket->cellsOfColumn(c.column);
    ASSERT_FALSE(cells.empty()) << c.column;
    EXPECT_EQ(join(cells, [](const MatchCell* m) { return m->indexText(); }), c.indexTexts)
        << "column " << c.column;
    for (const MatchCell* cell : cells) EXPECT_EQ(cell->delaySteps(), c.delaySteps) << c.column;
    EXPECT_DOUBLE_EQ(cells.front()->y(), c.firstTop) << "column " << c.column;

    // Indices of the column's areas; each tap below opens a fresh board.
    std::vector<std::size_t> areas;
    for (std::size_t a = 0; a < bracket->groupAreas().size(); ++a)
      if (bracket->groupAreas()[a].column == c.column) areas.push_back(a);
    ASSERT_EQ(areas.size(), c.taps.size()) << "column " << c.column;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const std::size_t before = video->pushes.size();
      h.tap(centreOf(bracket->groupAreas()[areas[i]]));
      h.scheduler.runPending();
      ASSERT_EQ(video->pushes.size(), before + 1)
          << "column " << c.column << " area " << i << " route " << h.navigator().currentRoute()
          << " depth " << h.navigator().depth();
      EXPECT_EQ(lastVideoArguments(), c.taps[i]) << "column " << c.column << " area " << i;
      EXPECT_FALSE(MyConsts::isOnBoards());
      EXPECT_EQ(page->refreshing(), !c.stopsTimer) << "column " << c.column;
      // Back to a fresh board for the next tap.
      h.navigator().pop();
      h.advance(1000);
      MyConsts::isOnBoards() = true;
      h.navigator().pop();
      h.advance(1000);
      page = open<CompetitionPage03>("/finalMatch");
      h.advance(400);
      bracket = page->bracket();
    }
  }
  // The columns lie side by side from a gap of 20, the last one moved 20 to the right.
  EXPECT_DOUBLE_EQ(bracket->columnRect(1).left(), 20);
  EXPECT_DOUBLE_EQ(bracket->columnRect(2).left(), 20 + 269);
  EXPECT_LE(bracket->columnRect(11).right(), 1920);
}

// Catches slot rows that give a lane or lack their triangle, and group rows numbered by their
// place in the column instead of their place in the group.
TEST_F(Page03Test, RowInputs) {
  for (int column : {2, 4}) {
    const auto cells = page->bracket()->cellsOfColumn(column);
    for (std::size_t r = 0; r < cells.size(); ++r) {
      auto* row = dynamic_cast<MatchUserShowLineForZimu*>(cells[r]);
      ASSERT_NE(row, nullptr);
      EXPECT_TRUE(row->showTriangle());
      EXPECT_EQ(row->lineIndex(), int(r));
      EXPECT_EQ(row->rowIndex(), int(r));
    }
  }
  for (int column : {3, 5, 6}) {
    const auto cells = page->bracket()->cellsOfColumn(column);
    const int size = column == 6 ? 2 : 3;
    for (std::size_t r = 0; r < cells.size(); ++r) {
      auto* row = dynamic_cast<MatchUserShowLineForZimu*>(cells[r]);
      ASSERT_NE(row, nullptr);
      EXPECT_FALSE(row->showTriangle());
      EXPECT_EQ(row->rowIndex(), int(r) % size) << column;
    }
  }
}

// Catches a board that flips on every fetch, never flips, or misses the first flip: one turn
// 200 ms after opening, then one after every sixth completed fetch (30 s with quick answers).
TEST_F(Page03Test, RefreshCycle) {
  auto turns = countEvents<UpdateMatchUsersDataEvent>();
  h.advance(199);
  EXPECT_EQ(*turns, 0);
  h.advance(1);
  EXPECT_EQ(*turns, 1);
  const MatchCell* last = page->bracket()->cellsOfColumn(11).front();
  h.advance(999);
  EXPECT_EQ(last->turnValue(), 0);
  h.advance(101);
  EXPECT_GT(last->turnValue(), 0) << "the winner's card turns 1000 ms after the event";

  h.advance(25000 - 1300);
  EXPECT_EQ(matchFetches(), 5u);
  EXPECT_EQ(*turns, 1);
  EXPECT_EQ(page->refreshCount(), 5);
  h.advance(5000);
  EXPECT_EQ(matchFetches(), 6u);
  EXPECT_EQ(*turns, 2);
  EXPECT_EQ(page->refreshCount(), 0);
}

// Catches a fetch still running on a bottom-bar press or a restart of the timer later: the
// press also counts as a tap on the board (one manual refresh), even on the board's own button,
// which opens no video.
TEST_F(Page03Test, BottomBarStopsTheRefreshForGood) {
  h.advance(10000);
  ASSERT_EQ(matchFetches(), 2u);
  auto turns = countEvents<UpdateMatchUsersDataEvent>();
  auto* bar = h.findAll<MainPageBottomBar>().front();
  const std::size_t depth = h.navigator().depth();
  // The controller says board 0 is selected; select this board first as the video would have.
  MainBottomBtn* own = bar->buttons()[2];
  h.tap(own->mapToScene(own->boundingRect().center()));
  h.scheduler.runPending();
  EXPECT_FALSE(page->refreshing());
  EXPECT_EQ(page->refreshCount(), 0);
  EXPECT_EQ(matchFetches(), 3u) << "the press refreshed the board once";
  h.advance(600);
  EXPECT_EQ(*turns, 1);
  while (h.navigator().depth() > depth) {
    h.navigator().pop();
    h.advance(1000);
  }
  h.tap(own->mapToScene(own->boundingRect().center()));  // the selected board: no video
  h.advance(60000);
  EXPECT_EQ(h.navigator().depth(), depth);
  EXPECT_EQ(matchFetches(), 4u) << "only the second press's manual refresh";
  EXPECT_FALSE(page->refreshing());
}

// Catches a slot cell that opens something or a manual refresh that fires too early or touches
// the timer: a tap on a C slot fetches, turns the cells 500 ms after the answer and leaves the
// timer running.
TEST_F(Page03Test, TapOnASlotRefreshes) {
  h.advance(300);
  auto turns = countEvents<UpdateMatchUsersDataEvent>();
  const MatchCell* slot = page->bracket()->cellsOfColumn(2)[5];
  h.tap(slot->mapToScene(slot->boundingRect().center()));
  h.scheduler.runPending();
  EXPECT_EQ(matchFetches(), 1u);
  EXPECT_TRUE(video->pushes.empty());
  h.advance(499);
  EXPECT_EQ(*turns, 0);
  h.advance(1);
  EXPECT_EQ(*turns, 1);
  EXPECT_TRUE(page->refreshing());
  EXPECT_EQ(h.navigator().currentRoute(), "/finalMatch");
}

// Catches a failed fetch that stops the board, and a closed board whose cells keep listening
// or run their pending turns after it left the stack.
TEST_F(Page03Test, FailedFetchesAndClosing) {
  fake->setDefault(
      "/competitionGetMatch",
      Fake::answer(QJsonDocument(QJsonObject{{"code", 500}, {"msg", "busy"}}).toJson()));
  h.advance(15000);
  EXPECT_TRUE(page->refreshing());
  EXPECT_EQ(matchFetches(), 3u);

  const std::size_t open = EventManager::eventBus().subscriptionCount();
  EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
  h.advance(300);  // the later columns still wait for their turn
  ASSERT_TRUE(h.navigator().pop());
  EXPECT_LE(EventManager::eventBus().subscriptionCount() + page->bracket()->cells().size(), open);
  h.advance(20000);
  EXPECT_EQ(matchFetches(), 3u) << "a closed board fetches no more";
}

// Catches failed fetches counted toward the flip: whether the request fails, the service refuses
// or its answer cannot be read, six such ticks flip nothing; the cells flip after the sixth fetch
// that was answered.
TEST_F(Page03Test, OnlyAnsweredFetchesCountTowardTheFlip) {
  struct Case {
    const char* what;
    Fake::Reply reply;
  };
  const std::vector<Case> failures = {
      {"request failed", Fake::failure("connection refused")},
      {"refused",
       Fake::answer(QJsonDocument(QJsonObject{{"code", 500}, {"msg", "busy"}}).toJson())},
      {"unreadable",
       Fake::answer(testing_support::envelope(QJsonObject{{"audition", QJsonArray{5}}}))},
  };
  h.advance(300);  // the opening flip
  auto turns = countEvents<UpdateMatchUsersDataEvent>();
  std::size_t fetches = matchFetches();
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    fake->setDefault("/competitionGetMatch", c.reply);
    h.advance(6 * 5000);
    EXPECT_GE(matchFetches(), fetches + 6) << "six ticks (a failed request may be tried again)";
    fetches = matchFetches();
    EXPECT_EQ(*turns, 0);
    EXPECT_EQ(page->refreshCount(), 0);
  }
  answerMatchWith({});
  h.advance(5 * 5000);
  EXPECT_EQ(page->refreshCount(), 5);
  EXPECT_EQ(*turns, 0);
  h.advance(5000);
  EXPECT_EQ(*turns, 1);
  EXPECT_EQ(page->refreshCount(), 0);
}

// Catches a tap on a group that is not decided yet opening the camera page with empty views: the
// operator gets a toast, stays on the board, and the board keeps refreshing; the group opens once
// the standings name any of its members.
TEST_F(Page03Test, UndecidedGroupShowsAToastAndStays) {
  h.advance(400);
  const MatchBracket::GroupArea final = page->bracket()->groupAreas().back();
  ASSERT_EQ(final.code, 6);
  const MatchBracket::GroupArea firstGroup = page->bracket()->groupAreas().front();
  ASSERT_EQ(firstGroup.code, 0);
  for (const auto& area : {final, firstGroup}) {
    SCOPED_TRACE(area.code);
    h.tap(centreOf(area));
    h.scheduler.runPending();
    auto* toast = dynamic_cast<OkToast*>(h.app->toasts().current());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), CompetitionPage03::kNoPilotsYet);
    EXPECT_TRUE(video->pushes.empty());
    EXPECT_EQ(h.navigator().currentPage(), page);
    EXPECT_TRUE(MyConsts::isOnBoards());
    EXPECT_TRUE(page->refreshing());
    h.advance(4000);  // the toast goes
  }
  answerMatchWith({{"sss", QJsonArray{stageEntry("early", "sss2")}}});
  h.advance(5000);
  ASSERT_EQ(DataModel::finalTopUserslistSSS().size(), 1u);
  h.tap(centreOf(final));
  h.scheduler.runPending();
  ASSERT_EQ(video->pushes.size(), 1u);
  EXPECT_EQ(lastVideoArguments(), args(6, {1, 2, 3}));
}
