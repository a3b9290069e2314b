// The detail page: whom its cards show, its refresh and its way back.
#include "app/pages/competition_detail_page.h"
#include "app/pages/parts/big_user_rect.h"
#include "bracket_fixture.h"

using namespace bracket_tests;

namespace {

class DetailPageTest : public BracketFixture {
 protected:
  void SetUp() override {
    BracketFixture::SetUp();
    answerMatchWith({});
  }
  CompetitionDetailPage* openDetail(int code, std::vector<int> members) {
    QVariantList list;
    for (int m : members) list << m;
    return open<CompetitionDetailPage>("/CompetitionDetailPage", {code, QVariant(list)});
  }
  static QStringList names(const CompetitionDetailPage::Participants& participants) {
    QStringList out;
    for (const auto& p : participants) out << (p ? p->nickname : QStringLiteral("-"));
    return out;
  }
};

}  // namespace

// Catches positions and rankings mixed up, empty cards put in the wrong place, the first of two
// equal rankings not taken, and an unknown code that crashes or shows somebody.
TEST_F(DetailPageTest, ParticipantsOfTheMembers) {
  DataModel::allUserslist() = {user("p0", std::nullopt), user("p1", std::nullopt),
                               user("p2", std::nullopt), user("p3", std::nullopt),
                               user("p4", std::nullopt)};
  DataModel::finalTopUserslistC() = {user("c2", 2), user("c3", 3), user("c3-late", 3)};
  DataModel::finalTopUserslist() = {user("f9", 9)};
  struct Case {
    int code;
    std::vector<int> members;
    const char* expected;
  };
  const Case cases[] = {
      {-1, {0, 7}, "p0 -"},        // beyond the list: an empty card in its own place
      {-1, {7, 4, -1}, "- p4 -"},  // a negative position is nobody too
      {1, {5, 2}, "c2 -"},         // nobody holds 5: the later ones close up
      {1, {3, 2, 9}, "c3 c2 -"},   // the first record with the ranking
      {0, {9, 18, 27}, "f9 - -"}, {6, {1, 2, 3}, "- - -"}, {9, {1, 2}, "- -"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names(CompetitionDetailPage::buildParticipants(c.code, c.members)).join(' '),
              c.expected)
        << "code " << c.code;
}

// Catches the badge read from the wrong field: on the first stage the first contest decides,
// whatever isJin says; on every other code only isJin counts.
TEST_F(DetailPageTest, AdvanceRule) {
  auto contested = user("contested", 1);
  contested->contests[0] = QStringLiteral("c5");
  contested->isJin = false;
  auto jin = user("jin", 1);
  jin->isJin = true;
  EXPECT_TRUE(BigUserRect::advances(0, contested.get()));
  EXPECT_FALSE(BigUserRect::advances(0, jin.get()));
  for (int code : {-1, 1, 6}) {
    EXPECT_FALSE(BigUserRect::advances(code, contested.get())) << code;
    EXPECT_TRUE(BigUserRect::advances(code, jin.get())) << code;
  }
  EXPECT_FALSE(BigUserRect::advances(2, nullptr));
}

// Catches the minutes suffix on the wrong figure or figures taken from the wrong fields; nobody
// shows zeros.
TEST_F(DetailPageTest, FlightFigures) {
  auto pilot = user("pilot", 1);
  pilot->flightTime = 12;
  pilot->flightCount = 30;
  pilot->blowCount = 2;
  const auto figures = BigUserRect::flightFigures(pilot.get());
  EXPECT_EQ(figures[0].number + figures[0].suffix, "12MIN");
  EXPECT_EQ(figures[1].number + figures[1].suffix, "30");
  EXPECT_EQ(figures[2].number + figures[2].suffix, "2");
  const auto none = BigUserRect::flightFigures(nullptr);
  EXPECT_EQ(none[0].number + none[1].number + none[2].number, "000");
}

// Catches cards crowded or spread the wrong way: two cards with equal space around each, three
// with the outer cards at the edges of the 1330 area.
TEST_F(DetailPageTest, CardSpread) {
  auto* two = openDetail(1, {1, 2});
  ASSERT_EQ(two->cards().size(), 2u);
  const double free2 = 1330 - 2 * BigUserRect::kWidth;
  EXPECT_DOUBLE_EQ(two->cards()[0]->x(), free2 / 4);
  EXPECT_DOUBLE_EQ(two->cards()[1]->x(), free2 / 4 * 3 + BigUserRect::kWidth);
  h.navigator().pop();
  h.advance(1000);
  auto* three = openDetail(1, {1, 2, 3});
  EXPECT_DOUBLE_EQ(three->cards()[0]->x(), 0);
  EXPECT_DOUBLE_EQ(three->cards()[2]->x() + BigUserRect::kWidth, 1330);
  EXPECT_EQ(MyConsts::currentCompetitionId(), 1);
}

// Catches a refresh that does not fade the cards before fetching, cards that keep old records
// after the answer, and a tap that does not restart the 5 s period.
TEST_F(DetailPageTest, RefreshAndTap) {
  DataModel::finalTopUserslistB() = {user("old", 1)};
  auto* page = openDetail(2, {1});
  auto fades = countEvents<UpdateGroupMatchEvent>();
  EXPECT_EQ(page->cards()[0]->nicknameText(), "old");
  answerMatchWith({{"b", QJsonArray{stageEntry("new", "b1")}}});
  h.advance(4999);
  EXPECT_EQ(matchFetches(), 0u);
  h.advance(1);
  EXPECT_EQ(*fades, 1);
  EXPECT_EQ(matchFetches(), 1u);
  EXPECT_EQ(page->cards()[0]->nicknameText(), "new");

  h.advance(3000);
  h.tap(page->rowRect().center());
  h.scheduler.runPending();
  EXPECT_EQ(*fades, 2);
  h.advance(4999);
  EXPECT_EQ(matchFetches(), 1u) << "the tap restarted the period";
  h.advance(1);
  EXPECT_EQ(matchFetches(), 2u);
}

// Catches a back button that keeps refreshing or leads nowhere: it stops the timer, marks the
// boards as running and opens "/video03" with the group code and no list.
TEST_F(DetailPageTest, BackButton) {
  for (int code : {-1, 3}) {
    auto* page = openDetail(code, {0});
    h.advance(400);  // a screen takes taps once it has faded in
    MyConsts::isOnBoards() = false;
    h.tap(page->backButtonRect().center());
    h.scheduler.runPending();
    EXPECT_FALSE(page->refreshing());
    EXPECT_TRUE(MyConsts::isOnBoards());
    const QVariantList args = lastVideoArguments();
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0].toInt(), code);
    EXPECT_FALSE(args[1].isValid()) << "no list";
    h.navigator().pop();
    h.advance(1000);
    h.navigator().pop();
    h.advance(1000);
  }
}
