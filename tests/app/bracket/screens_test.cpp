// Pictures of the bracket, the podium and the detail page at 1920 × 1080 with every place
// filled, saved under <build>/bracket_shots/ for a person to look at; the checks read a few
// pixels that show the parts are really drawn.
#include "app/pages/competition_detail_page.h"
#include "app/pages/competition_page03.h"
#include "app/pages/competition_page04.h"
#include "app/pages/parts/big_user_rect.h"
#include "app/pages/parts/matchParts/big_top_one.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/pages/parts/matchParts/match_face.h"
#include "app/pages/parts/matchParts/small_top_one.h"
#include "bracket_fixture.h"

using namespace bracket_tests;

namespace {

class ScreensTest : public BracketFixture {
 protected:
  void SetUp() override {
    BracketFixture::SetUp();
    answerMatchWith(fullBracket());
    DataModel::getCompetitionGetMatch(42);
    h.scheduler.runPending();
    ASSERT_EQ(DataModel::finalTopUserslistC().size(), 18u);
  }
  static bool near(QColor a, QColor b, int tolerance = 30) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }
};

}  // namespace

// Catches a bracket whose cells are not drawn, drawn on their empty face, or misplaced: every
// cell's black card and the winner's purple bar show where the cells lie.
TEST_F(ScreensTest, FullBracket) {
  auto* page = open<CompetitionPage03>("/finalMatch");
  h.advance(3000);
  settlePictures();
  const QImage image = shot("bracket.png");
  for (const MatchCell* cell : page->bracket()->cells())
    EXPECT_EQ(cell->frontFace()->nicknameText().startsWith('-'), false) << cell->indexText();
  const MatchCell* row = page->bracket()->cellsOfColumn(3).front();
  const QPointF card = row->mapToScene(QPointF(30 + 35, 3));
  EXPECT_TRUE(near(image.pixelColor(card.toPoint()), Qt::black, 40)) << "a C row's black card";
  const MatchCell* winner = page->bracket()->cellsOfColumn(11).front();
  const QRectF square = winner->mapRectToScene(winner->boundingRect());
  bool purple = false;
  for (int y = int(square.top()); y < square.top() + 120 && !purple; ++y)
    purple = near(image.pixelColor(int(square.center().x()), y), QColor(0xFF5E05AA));
  EXPECT_TRUE(purple) << "the winner's purple bar";
}

// A picture of the board in the middle of a turn: the columns on the left already back, the
// right ones turning.
TEST_F(ScreensTest, BracketTurning) {
  open<CompetitionPage03>("/finalMatch");
  h.advance(3000);
  settlePictures();
  EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
  h.advance(650);
  shot("bracket_turning.png");
}

// Catches a podium without its cards: the gold card's nickname and the small cards' tabs.
TEST_F(ScreensTest, Podium) {
  auto* page = open<CompetitionPage04>("/top3Page");
  h.advance(2000);
  settlePictures();
  const QImage image = shot("podium.png");
  EXPECT_EQ(page->bigCards()[0]->opacity(), 1);
  EXPECT_EQ(page->bigCards()[0]->nicknameText(), "SSS-1");
  EXPECT_EQ(page->smallCards()[1]->nicknameText(), "SS-2");
  SmallTopOne* first = page->smallCards()[0];
  const QPointF tab = first->mapToScene(QPointF(15, 60));
  EXPECT_TRUE(near(image.pixelColor(tab.toPoint()), QColor(0xFF2196F3))) << "the blue tab";
}

// Catches a detail page whose cards are missing or whose badge is not drawn.
TEST_F(ScreensTest, DetailPage) {
  for (auto& u : DataModel::finalTopUserslistC()) {
    u->isJin = u->ranking == 9;
    u->flightTime = 12;
    u->flightCount = 30;
    u->blowCount = 1;
  }
  QVariantList members{9, 3, 15};
  auto* page = open<CompetitionDetailPage>("/CompetitionDetailPage", {1, QVariant(members)});
  h.advance(2000);
  settlePictures();
  const QImage image = shot("detail.png");
  ASSERT_EQ(page->cards().size(), 3u);
  EXPECT_TRUE(page->cards()[0]->showsAdvance());
  EXPECT_FALSE(page->cards()[1]->showsAdvance());
  for (int i = 0; i < 2; ++i) {
    const QRectF badge = BigUserRect::badgeRect();
    const QPointF left = page->cards()[i]->mapToScene(badge.left() + 20, badge.center().y());
    EXPECT_EQ(near(image.pixelColor(left.toPoint()), QColor(0xFF7D16D4)), i == 0)
        << "the purple badge on the advancing card only";
  }
  EXPECT_EQ(page->cards()[2]->nicknameText(), "C-15");
}
