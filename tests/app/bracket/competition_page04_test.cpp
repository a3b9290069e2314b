// The final top-three board: its refresh periods, the staggered fades and its cards.
#include "app/pages/competition_page04.h"
#include "app/boards/boards_fixture.h"
#include "app/pages/bottomBar/main_bottom_btn.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/parts/matchParts/big_top_one.h"
#include "app/pages/parts/matchParts/small_top_one.h"
#include "bracket_fixture.h"

using namespace bracket_tests;

namespace {

class Page04Test : public BracketFixture {
 protected:
  void SetUp() override {
    BracketFixture::SetUp();
    answerMatchWith({});
    ss = {user("ss1", 1), user("ss2", 2), user("ss3", 3), user("ss4", 4)};
    sss = {user("gold", 1), user("silver", 2), user("bronze", 3)};
    DataModel::finalTopUserslistSS() = ss;
    DataModel::finalTopUserslistSSS() = sss;
    page = open<CompetitionPage04>("/top3Page");
    ASSERT_NE(page, nullptr);
  }
  void tapBackground() { h.tap(QPointF(30, 900)); }

  DataModel::UserList ss, sss;
  CompetitionPage04* page = nullptr;
};

}  // namespace

// Catches cards that appear together or in the wrong order: place 0 of both kinds first, then
// places 1, 2, 3 at 80 ms steps.
TEST_F(Page04Test, CardsFadeInOneAfterAnother) {
  const auto& big = page->bigCards();
  const auto& small = page->smallCards();
  for (int step = 0; step < 4; ++step) {
    h.advance(step == 0 ? 40 : 80);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(small[i]->fadeValue() > 0, i <= step) << "small " << i << " at step " << step;
      if (i < 3) {
        EXPECT_EQ(big[i]->fadeValue() > 0, i <= step) << "big " << i;
      }
    }
  }
  h.advance(1000);
  for (auto* card : small) EXPECT_EQ(card->opacity(), 1);
  EXPECT_EQ(big[0]->nicknameText(), "gold");
  EXPECT_EQ(small[3]->nicknameText(), "ss4");
}

// Catches a board that fetches on open or every 5 s from the start, a tap that leaves the slow
// period, and taps that do not restart the period.
TEST_F(Page04Test, SlowThenFastRefresh) {
  auto fades = countEvents<UpdateTop3Event>();
  h.advance(29999);
  EXPECT_EQ(matchFetches(), 0u);
  h.advance(1);
  EXPECT_EQ(matchFetches(), 1u);
  EXPECT_EQ(*fades, 1);

  tapBackground();
  h.scheduler.runPending();
  EXPECT_EQ(*fades, 2) << "a tap fades all cards out and in at once";
  h.advance(4000);
  tapBackground();  // restarts the 5 s period
  h.advance(4999);
  EXPECT_EQ(matchFetches(), 1u);
  h.advance(1);
  EXPECT_EQ(matchFetches(), 2u);
  h.advance(5000);
  EXPECT_EQ(matchFetches(), 3u);
}

// Catches a fade that does not follow the stagger or the 600 ms pause: on the event the card
// fades out after its stagger and starts back 600 ms after the fade-out began.
TEST_F(Page04Test, FadeOutAndIn) {
  h.advance(1000);
  SmallTopOne* card = page->smallCards()[2];
  EventManager::eventBus().fire(UpdateTop3Event{});
  h.scheduler.runPending();
  h.advance(159);
  EXPECT_EQ(card->fadeValue(), 1);
  h.advance(499);
  EXPECT_LT(card->fadeValue(), 0.05);
  h.advance(100);
  EXPECT_EQ(card->fadeValue(), 0) << "hidden until 600 ms after the fade-out began";
  h.advance(50);
  EXPECT_GT(card->fadeValue(), 0);
  h.advance(600);
  EXPECT_EQ(card->fadeValue(), 1);
}

// Catches cards that take new standings after a fetch (they keep the participants chosen on
// open) and the lane quirk of the small cards: place 0 has the light blue tab but writes the blue
// lane's colour, place 1 the yellow lane.
TEST_F(Page04Test, ParticipantsChosenOnceAndLanes) {
  EXPECT_EQ(ss[0]->channelColor, QColor(0xFF0000FA));
  EXPECT_EQ(ss[0]->channelNum, MyConsts::channelNumBlue());
  EXPECT_EQ(SmallTopOne::tabColorFor(0), QColor(0xFF2196F3));
  EXPECT_EQ(ss[1]->channelColor, QColor(0xFFFEA207));
  EXPECT_EQ(ss[1]->channelNum, MyConsts::channelNumYellow());
  EXPECT_EQ(SmallTopOne::tabColorFor(1), QColor(0xFFFEA207));
  EXPECT_FALSE(sss[0]->channelColor.has_value()) << "the big cards give no lane";

  answerMatchWith({{"sss", QJsonArray{stageEntry("newcomer", "sss1")}}});
  h.advance(30000);
  ASSERT_EQ(DataModel::finalTopUserslistSSS().front()->nickname, "newcomer");
  EXPECT_EQ(page->bigCards()[0]->nicknameText(), "gold");
  EXPECT_EQ(page->bigCards()[1]->nicknameText(), "silver");

  h.navigator().pop();
  h.advance(1000);
  page = open<CompetitionPage04>("/top3Page");
  EXPECT_EQ(page->bigCards()[0]->nicknameText(), "newcomer");
  EXPECT_EQ(page->bigCards()[1]->nicknameText(), "-") << "a place with nobody shows dashes";
}

// Catches a timer left running by a bottom-bar press on the selected board (no video opens), and
// a board that never refreshes again after it: the next tap restarts it.
TEST_F(Page04Test, BottomBarStopsUntilTheNextTap) {
  h.advance(800);  // a screen takes taps once it has faded in
  MainBottomBtn* first = h.findAll<MainPageBottomBar>().front()->buttons()[0];
  const std::size_t depth = h.navigator().depth();
  h.tap(first->mapToScene(first->boundingRect().center()));  // board 0 is the selected one
  h.advance(60000);
  EXPECT_EQ(h.navigator().depth(), depth);
  EXPECT_FALSE(page->refreshing());
  EXPECT_EQ(matchFetches(), 0u);
  tapBackground();
  h.advance(5000);
  EXPECT_TRUE(page->refreshing());
  EXPECT_EQ(matchFetches(), 1u);
}

// Catches cards that fade for something else than a tap on the background or the podium: a
// press on a bottom-bar button or its key (1–4) stops the refresh and fades nothing, even button 4,
// which belongs to this very board and opens nothing.
TEST_F(Page04Test, OnlyTapsOnTheBackgroundOrThePodiumFadeTheCards) {
  VideoMedia media;  // the buttons' transition videos open on players that play nothing
  media.makePlayer = [] {
    return std::make_unique<boards_test::FakeVideoPlayer>(
        std::make_shared<boards_test::FakeVideoPlayer::Log>());
  };
  media.randomInt = [](int) { return 0; };
  h.context().videoMediaSlot() = std::make_shared<VideoMedia>(media);
  h.advance(1000);
  MainPageBottomBar* bar = h.findAll<MainPageBottomBar>().front();
  struct Case {
    QString what;
    std::function<void()> act;
    bool fades;
  };
  std::vector<Case> cases = {
      {"background", [this] { tapBackground(); }, true},
      {"podium", [this] { h.tap(page->mapToScene(page->podiumRect().center())); }, true},
  };
  for (int i = 0; i < 4; ++i) {
    MainBottomBtn* button = bar->buttons()[std::size_t(i)];
    cases.push_back({"button " + QString::number(i + 1),
                     [this, button] { h.tap(button->mapToScene(button->boundingRect().center())); },
                     false});
    cases.push_back(
        {"key " + QString::number(i + 1), [this, i] { h.key(Qt::Key(Qt::Key_1 + i)); }, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what.toStdString());
    while (h.navigator().currentPage() != page) h.navigator().pop();
    h.advance(1000);
    page->onTap();  // refreshing every 5 s, all cards back in
    h.advance(2000);
    auto fades = countEvents<UpdateTop3Event>();
    c.act();
    h.scheduler.runPending();
    h.advance(300);
    EXPECT_EQ(*fades, c.fades ? 1 : 0);
    for (auto* card : page->bigCards()) EXPECT_EQ(card->fadeValue() < 1, c.fades);
    EXPECT_EQ(page->refreshing(), c.fades) << "a bar press stops the refresh";
  }
}
