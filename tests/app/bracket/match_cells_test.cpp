// The cells of the group-match board: whom each finds, when it turns, which lane it gives.
#include "app/models/channel_type.h"
#include "app/pages/parts/line_3d.h"
#include "app/pages/parts/matchParts/match_face.h"
#include "app/pages/parts/matchParts/match_lookup.h"
#include "app/pages/parts/matchParts/match_row_face.h"
#include "app/pages/parts/matchParts/match_top_one_face.h"
#include "app/pages/parts/matchParts/match_user_header.h"
#include "app/pages/parts/matchParts/match_user_header_top_one.h"
#include "app/pages/parts/matchParts/match_user_show_line.h"
#include "app/pages/parts/matchParts/match_user_show_line_for_zimu.h"
#include "bracket_fixture.h"

using namespace bracket_tests;

namespace {

class MatchCellsTest : public BracketFixture {
 protected:
  /// Owns the cells a test makes; they live in the scene like on the board.
  template <class Cell, class... Args>
  Cell* make(Args&&... args) {
    auto* cell = new Cell(h.kit(), std::forward<Args>(args)...);
    h.scene().addItem(cell);
    owned_.emplace_back(cell);
    return cell;
  }
  static QString shown(const MatchCell* cell) { return cell->frontFace()->nicknameText(); }
  void fireUpdate() {
    EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
    h.scheduler.runPending();
  }

  std::vector<std::unique_ptr<MatchCell>> owned_;
};

}  // namespace

// Catches a lookup by position instead of ranking, the first of two equal rankings shown instead
// of the later one, a letter mapped to the wrong stage list, and the final read by ranking
// instead of position.
TEST_F(MatchCellsTest, MemberLookup) {
  DataModel::finalTopUserslist() = {user("r3", 3), user("r5", 5), user("r5-late", 5)};
  DataModel::finalTopUserslistC() = {user("c1", 1), user("c9", 9)};
  DataModel::finalTopUserslistB() = {user("b1", 1)};
  DataModel::finalTopUserslistA() = {user("a2", 2)};
  DataModel::finalTopUserslistS() = {user("s1", 1), user("s4", 4)};
  DataModel::finalTopUserslistSS() = {user("ss4", 4), user("ss1", 1)};
  DataModel::finalTopUserslistSSS() = {user("p-first", 3), user("p-second", 1)};
  struct Case {
    const char* what;
    std::function<MatchCell*()> makeCell;
    QString expected;
  };
  const Case cases[] = {
      {"first stage by ranking", [&] { return make<MatchUserShowLine>(2, 0); }, "r3"},
      {"two equal rankings: the later", [&] { return make<MatchUserShowLine>(4, 1); }, "r5-late"},
      {"C row by slot", [&] { return make<MatchUserShowLineForZimu>(false, "C", 8, 2, 0); }, "c9"},
      {"B slot nobody holds", [&] { return make<MatchUserShowLineForZimu>(true, "B", 4, 3, 4); },
       "-"},
      {"unknown letter", [&] { return make<MatchUserShowLineForZimu>(false, "D", 1, 4, 0); }, "-"},
      {"S header", [&] { return make<MatchUserHeader>("S", 3, 6, 1); }, "s4"},
      {"SS header reads the SS list", [&] { return make<MatchUserHeader>("SS", 0, 8, 0); }, "ss1"},
      {"final by position, not ranking", [&] { return make<MatchUserHeaderTopOne>("SSS", 0, 10); },
       "p-first"},
      {"final place beyond the list", [&] { return make<MatchUserHeaderTopOne>("SSS", 2, 9); },
       "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.makeCell()), c.expected) << c.what;
  EXPECT_EQ(MatchLookup::rowList("S"), nullptr);
  EXPECT_EQ(MatchLookup::headerList("C"), nullptr);
}

// Catches a place nobody holds drawn with a stale or made-up participant: "-" texts, no avatar
// picture, and for the winner's card the first trophy and the purple bar.
TEST_F(MatchCellsTest, EmptyPlaceShowsDashes) {
  auto* winner = make<MatchUserHeaderTopOne>("SSS", 0, 10);
  auto* row = make<MatchUserShowLineForZimu>(false, "A", 0, 4, 0);
  for (MatchCell* cell : std::vector<MatchCell*>{winner, row}) {
    EXPECT_EQ(cell->frontFace()->nicknameText(), "-");
    EXPECT_EQ(cell->frontFace()->idText(), "-");
    EXPECT_EQ(cell->frontFace()->avatar(), MatchFace::Avatar::None);
    EXPECT_EQ(cell->backFace()->nicknameText(), "") << "the back face holds no texts";
  }
  auto* face = dynamic_cast<MatchTopOneFace*>(winner->frontFace());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->barColor(), QColor(0xFF5E05AA));
  EXPECT_EQ(MatchTopOneFace::trophyFor(0), "assets/images/top1_icon.png");
  EXPECT_EQ(winner->indexText(), "SSS1");
}

// Catches a turn that ignores the delay steps, turns back too early or too late, or a
// first-stage row that waits: with delaySteps d the box leaves rest at d × 100 ms, shows its
// back around d × 100 + 500 ms and starts back at d × 100 + 600 ms.
TEST_F(MatchCellsTest, TurnTiming) {
  std::vector<MatchCell*> cells = {
      make<MatchUserShowLine>(0, 0), make<MatchUserShowLineForZimu>(true, "C", 0, 1, 0),
      make<MatchUserHeader>("S", 0, 6, 0), make<MatchUserHeaderTopOne>("SSS", 0, 10)};
  for (MatchCell* cell : cells) {
    const int delay = cell->delaySteps() * 100;
    const engine::Millis start = h.scheduler.now();
    cell->onUpdateMatchUsersData();
    auto at = [&](int ms) { h.scheduler.advance(start + engine::Millis(ms) - h.scheduler.now()); };
    if (delay > 0) {
      at(delay - 1);
      EXPECT_EQ(cell->turnValue(), 0) << "still waiting, delay " << delay;
    }
    at(delay + 250);
    EXPECT_GT(cell->turnValue(), 0.5) << "turning away, delay " << delay;
    at(delay + 590);
    EXPECT_EQ(cell->turnValue(), 1) << "back face shown, delay " << delay;
    EXPECT_EQ(cell->box()->visibleFace(), Line3D::Layer::Back);
    at(delay + 700);
    EXPECT_LT(cell->turnValue(), 1) << "turning back, delay " << delay;
    at(delay + 1200);
    EXPECT_EQ(cell->turnValue(), 0) << "at rest, delay " << delay;
    EXPECT_EQ(cell->box()->visibleFace(), Line3D::Layer::Front);
  }
  // The rows turn about the horizontal axis, the cards about the vertical one.
  cells[0]->onUpdateMatchUsersData();
  cells[3]->onUpdateMatchUsersData();
  h.advance(300);
  EXPECT_GT(cells[0]->box()->xAngle(), 0);
  EXPECT_EQ(cells[0]->box()->yAngle(), 0);
  h.advance(1000);
  EXPECT_EQ(cells[3]->box()->xAngle(), 0);
  EXPECT_GT(cells[3]->box()->yAngle(), 0);
}

// Catches the stage rows keeping a participant who left the place (they let go at the start of
// the turn) and the first-stage rows letting go (they keep the one shown when nobody matches, and
// take new data only 600 ms after the event).
TEST_F(MatchCellsTest, NewDataDuringTheTurn) {
  DataModel::finalTopUserslist() = {user("old-first", 1)};
  DataModel::finalTopUserslistC() = {user("old-c", 1)};
  auto* first = make<MatchUserShowLine>(0, 0);
  auto* c = make<MatchUserShowLineForZimu>(false, "C", 0, 2, 0);
  DataModel::finalTopUserslist() = {};
  DataModel::finalTopUserslistC() = {};
  fireUpdate();
  h.advance(200);
  EXPECT_EQ(shown(c), "-") << "cleared at the start of its turn";
  EXPECT_EQ(shown(first), "old-first");
  h.advance(1000);
  EXPECT_EQ(shown(first), "old-first") << "nobody matched: the row keeps its participant";

  DataModel::finalTopUserslist() = {user("new-first", 1)};
  fireUpdate();
  h.advance(599);
  EXPECT_EQ(shown(first), "old-first");
  h.advance(1);
  EXPECT_EQ(shown(first), "new-first");
}

// Catches lanes taken from the wrong position, a slot row that writes a lane, the wrong triangle,
// and lanes that ignore a changed channel number: rows 0, 1, 2, 3 get blue, yellow, green, blue.
TEST_F(MatchCellsTest, RowLanesAndTriangles) {
  MyConsts::channelNumBlue() = 4;
  MyConsts::channelNumYellow() = 6;
  MyConsts::channelNumGreen() = 8;
  std::vector<std::shared_ptr<UserVo>> users;
  for (int n = 1; n <= 4; ++n) users.push_back(user("a" + QString::number(n), n));
  DataModel::finalTopUserslistA() = users;
  const QRgb colours[] = {0xFF0000FA, 0xFFFEA207, 0xFF40AB00, 0xFF0000FA};
  const int channels[] = {4, 6, 8, 4};
  for (int r = 0; r < 4; ++r) {
    auto* row = make<MatchUserShowLineForZimu>(false, "A", r, 4, r);
    auto* face = dynamic_cast<MatchRowFace*>(row->frontFace());
    EXPECT_EQ(face->tabColor(), QColor(colours[r])) << r;
    EXPECT_EQ(users[r]->channelColor, QColor(colours[r])) << r;
    EXPECT_EQ(users[r]->channelNum, channels[r]) << r;
  }
  MyConsts::channelNumBlue() = 1;
  owned_.front()->redraw();
  EXPECT_EQ(users[0]->channelNum, 1) << "a redraw gives the lane's current channel";

  auto fresh = user("slot", 1);
  DataModel::finalTopUserslistC() = {fresh};
  for (int line = 0; line < 4; ++line) {
    auto* slot = make<MatchUserShowLineForZimu>(true, "C", line, 1, line);
    auto* face = dynamic_cast<MatchRowFace*>(slot->frontFace());
    EXPECT_EQ(face->trianglePicture(), line % 2 == 0 ? "assets/images/color_sanJiao01.png"
                                                     : "assets/images/color_sanJiao02.png");
    EXPECT_EQ(slot->indexText(), "C" + QString::number(line + 1));
  }
  EXPECT_EQ(fresh->channelNum, 0) << "slot rows give no lane";
  EXPECT_FALSE(fresh->channelColor.has_value());
}

// Catches the cards' lane rules: S and SS cards give yellow to odd slots and blue to even ones
// from the start; the final's cards give none on open and blue or yellow by place after a turn.
TEST_F(MatchCellsTest, CardLanes) {
  MyConsts::channelNumBlue() = 2;
  MyConsts::channelNumYellow() = 5;
  auto s1 = user("s1", 1), s2 = user("s2", 2);
  DataModel::finalTopUserslistS() = {s1, s2};
  make<MatchUserHeader>("S", 0, 6, 0);
  make<MatchUserHeader>("S", 1, 6, 1);
  EXPECT_EQ(s1->channelNum, 2);
  EXPECT_EQ(s1->channelColor, QColor(0xFF0000FA));
  EXPECT_EQ(s2->channelNum, 5);
  EXPECT_EQ(s2->channelColor, QColor(0xFFFEA207));

  auto p0 = user("p0", 1), p1 = user("p1", 2), p2 = user("p2", 3);
  DataModel::finalTopUserslistSSS() = {p0, p1, p2};
  auto* place1 = make<MatchUserHeaderTopOne>("SSS", 1, 9);
  auto* place2 = make<MatchUserHeaderTopOne>("SSS", 2, 9);
  make<MatchUserHeaderTopOne>("SSS", 0, 10);
  EXPECT_EQ(p1->channelNum, 0) << "no lane on open";
  EXPECT_EQ(dynamic_cast<MatchTopOneFace*>(place1->frontFace())->barColor(), QColor(0xFF0000FA));
  EXPECT_EQ(dynamic_cast<MatchTopOneFace*>(place2->frontFace())->barColor(), QColor(0xFFFEA207));
  fireUpdate();
  h.advance(1100);
  EXPECT_EQ(p1->channelNum, 2);
  EXPECT_EQ(p1->channelColor, QColor(0xFF0000FA));
  EXPECT_EQ(p2->channelNum, 5);
  EXPECT_EQ(p0->channelColor, QColor(0xFFFEA207)) << "place 0 takes the yellow lane";
}

// Catches a closed cell that still turns or takes data from a pending step, or keeps listening.
TEST_F(MatchCellsTest, ClosedCellsIgnoreLateSteps) {
  DataModel::finalTopUserslistSSS() = {user("before", 1)};
  auto* cell = make<MatchUserHeaderTopOne>("SSS", 0, 10);
  const std::size_t subscriptions = EventManager::eventBus().subscriptionCount();
  fireUpdate();
  h.advance(500);
  DataModel::finalTopUserslistSSS() = {user("after", 1)};
  cell->close();
  EXPECT_LT(EventManager::eventBus().subscriptionCount(), subscriptions);
  h.advance(2000);
  EXPECT_EQ(shown(cell), "before");
  EXPECT_EQ(cell->turnValue(), 0);
  fireUpdate();
  h.advance(2000);
  EXPECT_EQ(shown(cell), "before");
}

// Catches a long nickname that runs into the ID beside it (the boxes of the two overlap), and a
// short one no longer centred in its box: no white nickname pixel may lie at or right of the
// ID's left edge, and a short name stays centred where it always was.
TEST_F(MatchCellsTest, NicknamesStayClearOfTheId) {
  struct Case {
    QString nickname;
    bool centred;
  };
  const Case cases[] = {{"Ace", true},
                        {"Maverick", false},
                        {QStringLiteral("飞翔的企鹅"), false},
                        {"Maximilian-Alexander", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nickname.toStdString());
    MatchRowFace face(h.kit(), true);
    auto u = user(c.nickname, 1);
    u->uids = "20003";
    u->headerUrl.clear();
    face.setUser(u);
    QImage image(int(MatchRowFace::kWidth), int(MatchRowFace::kHeight),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    face.paint(&painter, nullptr, nullptr);
    painter.end();
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 30; x < 160; ++x) {
        const QColor px = image.pixelColor(x, y);
        if (px.red() > 200 && px.green() > 200 && px.blue() > 200) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    ASSERT_GE(right, 0) << "the nickname is drawn";
    EXPECT_LT(right, 87) << "the nickname ends before the ID";
    if (c.centred) {
      EXPECT_NEAR((left + right + 1) / 2.0, 32 + 35, 2);
    }
  }
}
