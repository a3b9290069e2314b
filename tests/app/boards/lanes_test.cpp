#include <gtest/gtest.h>

#include "app/models/channel_type.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/channel_rect.h"
#include "app/pages/parts/video_channel.h"
#include "app/untils/my_consts.h"
#include "boards_fixture.h"
#include "support/app_harness.h"

namespace {

struct LanesTest : ::testing::Test, testing_support::WithQtApp {
  testing_support::ContextHarness harness;
};

}  // namespace

// Catches a lane with the wrong colour, text form or channel value behind it.
TEST_F(LanesTest, EachLaneHasItsColourTextAndSharedNumber) {
  struct Case {
    ChannelType lane;
    QRgb colour;
    const char* text;
    int& (*number)();
  };
  const Case cases[] = {
      {ChannelType::blueChannel, 0xFF0000FA, "ChannelType.blueChannel", &MyConsts::channelNumBlue},
      {ChannelType::yellowChannel, 0xFFFEA207, "ChannelType.yellowChannel",
       &MyConsts::channelNumYellow},
      {ChannelType::greenChannel, 0xFF40AB00, "ChannelType.greenChannel",
       &MyConsts::channelNumGreen},
  };
  int next = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(channelColor(c.lane).rgba(), c.colour);
    EXPECT_EQ(channelTypeToString(c.lane), c.text);
    c.number() = next;
    EXPECT_EQ(channelNumber(c.lane), next);
    EXPECT_EQ(&channelNumber(c.lane), &c.number());
    ++next;
  }
  // A cell's lane is its index modulo 3 on every page.
  EXPECT_EQ(channelTypeForIndex(0), ChannelType::blueChannel);
  EXPECT_EQ(channelTypeForIndex(28), ChannelType::yellowChannel);
  EXPECT_EQ(channelTypeForIndex(30), ChannelType::blueChannel);
  EXPECT_EQ(channelTypeForIndex(26), ChannelType::greenChannel);
}

// Catches a lane helper that forgets one of the two record fields or copies a stale number.
TEST_F(LanesTest, AssignLaneWritesColourAndCurrentNumber) {
  UserVo vo;
  MyConsts::channelNumYellow() = 7;
  EXPECT_EQ(assignLane(vo, ChannelType::yellowChannel).rgba(), 0xFFFEA207u);
  EXPECT_EQ(vo.channelNum, 7);
  ASSERT_TRUE(vo.channelColor.has_value());
  EXPECT_EQ(vo.channelColor->rgba(), 0xFFFEA207u);
  MyConsts::channelNumYellow() = 2;
  EXPECT_EQ(vo.channelNum, 7) << "a record keeps its number until given its lane again";
  assignLane(vo, ChannelType::yellowChannel);
  EXPECT_EQ(vo.channelNum, 2);
}

// Catches a channel button that runs past 8, skips 1, or moves another lane's number.
TEST_F(LanesTest, ChannelRectCyclesItsOwnLaneOnly) {
  ChannelRect blue(ChannelType::blueChannel);
  ChannelRect green(ChannelType::greenChannel);
  MyConsts::channelNumBlue() = 8;
  MyConsts::channelNumYellow() = 4;
  MyConsts::channelNumGreen() = 1;
  EXPECT_EQ(blue.label(), "CH8");
  blue.onTap();
  EXPECT_EQ(blue.label(), "CH1");
  EXPECT_EQ(MyConsts::channelNumYellow(), 4);
  EXPECT_EQ(MyConsts::channelNumGreen(), 1);
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    green.onTap();
    seen.push_back(MyConsts::channelNumGreen());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 1}));
  EXPECT_EQ(MyConsts::channelNumBlue(), 1);
}

// Catches selectors that keep their own copy of the numbers instead of the shared values.
TEST_F(LanesTest, TwoSelectorsShowTheSameNumbers) {
  VideoChannel first, second;
  MyConsts::channelNumYellow() = 3;
  first.rects()[1]->onTap();
  EXPECT_EQ(second.rects()[1]->label(), "CH4");
  EXPECT_EQ(first.rects()[0]->lane(), ChannelType::blueChannel);
  EXPECT_EQ(first.rects()[2]->lane(), ChannelType::greenChannel);
  // Rects sit in one row after the title, 18 apart.
  EXPECT_DOUBLE_EQ(first.rects()[1]->x() - first.rects()[0]->x(), ChannelRect::kWidth + 18);
  EXPECT_DOUBLE_EQ(first.width(), first.rects()[2]->x() + ChannelRect::kWidth);
}

// Catches a selector that cannot be reached (another tap area above it) or whose tap also counts
// as a tap on the board beneath: on every board that shows one, a tap on each lane button moves
// that lane's number on and changes nothing else (the other lanes, the screen, the fetches, the
// events the boards react to).
TEST(SelectorOnEveryBoard, ATapChangesItsLaneNumberAndNothingElse) {
  struct Case {
    const char* route;
    QVariantList arguments;
  };
  const std::vector<Case> cases = {{"/main", {}},
                                   {"/finalMatch", {}},
                                   {"/top3Page", {}},
                                   {"/CompetitionDetailPage", {-1, QVariantList{0, 1, 2}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    boards_test::BoardsHarness h{
        boards_test::BoardsHarness::routesWithBlank({"/video", "/video02", "/video03"})};
    DataModel::allUserslist() = boards_test::users(30);
    h.fake->setDefault("/competitionUserAll",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer({})));
    h.fake->setDefault("/competitionGetMatch",
                       engine::FakeHttpTransport::answer(boards_test::listAnswer({})));
    h.open(c.route, c.arguments);
    engine::Page* page = h.navigator().currentPage();
    std::vector<ChannelRect*> buttons;
    for (ChannelRect* r : h.findAll<ChannelRect>())
      if (page->isAncestorOf(r) && r->isVisible()) buttons.push_back(r);
    ASSERT_EQ(buttons.size(), 3u) << "one selector on the board";
    auto top3 = h.countEvents<UpdateTop3Event>();
    auto match = h.countEvents<UpdateMatchUsersDataEvent>();
    auto bar = h.countEvents<BottomBarTapEvent>();
    auto pages = h.countEvents<AllUsersPageChangeEvent>();
    for (ChannelRect* button : buttons) {
      const std::size_t requests = h.fake->requests().size();
      int before[3], after[3];
      for (int lane = 0; lane < 3; ++lane) before[lane] = channelNumber(kChannelTypes[lane]);
      h.tap(button->mapToScene(button->boundingRect().center()));
      h.scheduler.runPending();
      h.advance(600);  // a manual refresh would fetch and fire within this
      for (int lane = 0; lane < 3; ++lane) after[lane] = channelNumber(kChannelTypes[lane]);
      for (int lane = 0; lane < 3; ++lane) {
        const bool tapped = kChannelTypes[lane] == button->lane();
        EXPECT_EQ(after[lane], tapped ? ChannelRect::nextChannel(before[lane]) : before[lane])
            << "lane " << lane;
      }
      EXPECT_EQ(button->label(), "CH" + QString::number(channelNumber(button->lane())));
      EXPECT_EQ(h.fake->requests().size(), requests) << "the tap fetched";
      EXPECT_EQ(h.navigator().currentPage(), page);
    }
    EXPECT_EQ(*top3, 0);
    EXPECT_EQ(*match, 0);
    EXPECT_EQ(*bar, 0);
    EXPECT_EQ(*pages, 0);
  }
}
