#include <gtest/gtest.h>

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#include "app/controllers/mian_page_controller.h"
#include "app/pages/bottomBar/main_bottom_btn.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/untils/my_consts.h"
#include "app/untils/toast_factory.h"
#include "boards_fixture.h"

using boards_test::BoardsHarness;

namespace {

/// A screen holding only a bottom bar, at the bottom right as the boards place it.
class BarPage : public engine::Page {
 public:
  explicit BarPage(app::AppContext& c) : Page(c.scheduler()), bar(new MainPageBottomBar(c, this)) {
    bar->setPos(1920 - MainPageBottomBar::kWidth, 1080 - MainPageBottomBar::kHeight);
    bar->setBoardTap([this] { ++boardTaps; });
  }
  MainPageBottomBar* bar;
  int boardTaps = 0;
};

std::vector<engine::RouteEntry> barRoutes() {
  auto routes = BoardsHarness::routesWithBlank({"/main", "/topPage", "/finalMatch", "/top3Page"});
  for (const char* name : {"/barA", "/barB"})
    routes.push_back(
        engine::RouteEntry{name,
                           [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                             return std::make_unique<BarPage>(app::AppContext::current());
                           },
                           engine::Transition::FadeIn, engine::Millis(300), std::nullopt});
  return routes;
}

struct BottomBarTest : ::testing::Test {
  BoardsHarness h{barRoutes()};
  std::shared_ptr<int> taps = h.countEvents<BottomBarTapEvent>();

  BarPage* barA = nullptr;

  BottomBarTest() {
    h.open("/barA");
    barA = static_cast<BarPage*>(h.navigator().currentPage());
  }
  BarPage* page() { return barA; }
  MainBottomBtn* button(int i) { return page()->bar->buttons()[std::size_t(i)]; }
  QPointF centreOf(int i) { return button(i)->mapToScene(button(i)->boundingRect().center()); }
  MainPageController& controller() { return *MainPageController::of(h.context()); }
  void pressKey(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::number(key - Qt::Key_0));
    QCoreApplication::sendEvent(&h.scene(), &press);
  }
};

}  // namespace

// Catches a fresh start that shows no board selected, or more than one.
TEST_F(BottomBarTest, FreshStartShowsTheFirstButtonSelected) {
  EXPECT_EQ(button(0)->shownImage(), "assets/images/btn_01B.png");
  EXPECT_EQ(button(1)->shownImage(), "assets/images/btn_02A.png");
  EXPECT_EQ(button(2)->shownImage(), "assets/images/btn_03A.png");
  EXPECT_EQ(button(3)->shownImage(), "assets/images/btn_04A.png");
}

// Catches a press that selects without telling the boards, fires twice, or opens no video; and
// a press that the board beneath never sees as its tap.
TEST_F(BottomBarTest, PressFiresTheEventThenSelectsTheBoard) {
  h.press(centreOf(1));
  h.advance(100);
  EXPECT_NEAR(button(1)->scaleValue(), MainBottomBtn::kPressedScale, 1e-9);
  EXPECT_EQ(controller().selectedIndex.get(), 0) << "nothing is selected before the release";
  h.release(centreOf(1));
  EXPECT_EQ(controller().selectedIndex.get(), 1);
  EXPECT_EQ(h.route(), "/video");
  EXPECT_TRUE(MyConsts::isToTopPage());
  EXPECT_EQ(page()->boardTaps, 1) << "the board beneath takes the press as its tap too";
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 1);
  // Every bar shows the new selection.
  h.advance(300);
  auto bars = h.findAll<MainPageBottomBar>();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0]->buttons()[1]->shownImage(), "assets/images/btn_02B.png");
  EXPECT_EQ(bars[0]->buttons()[0]->shownImage(), "assets/images/btn_01A.png");
  EXPECT_DOUBLE_EQ(bars[0]->buttons()[1]->scaleValue(), 1.0) << "springs back after 300 ms";
  h.advance(6600);
  EXPECT_EQ(h.route(), "/topPage");
}

// Catches a press on the selected board that opens a video, or that stops no board's paging.
TEST_F(BottomBarTest, PressOnTheSelectedBoardOnlyFiresTheEvent) {
  h.tap(centreOf(0));
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 1);
  EXPECT_EQ(h.route(), "/barA");
  EXPECT_EQ(controller().selectedIndex.get(), 0);
  EXPECT_EQ(page()->boardTaps, 1);
}

// Catches a cancelled pointer that selects a board or leaves the button shrunk.
TEST_F(BottomBarTest, CancelledPressRestoresWithoutSelecting) {
  h.press(centreOf(2));
  h.advance(100);
  ASSERT_LT(button(2)->scaleValue(), 1.0);
  ASSERT_EQ(h.scene().mouseGrabberItem(), button(2));
  button(2)->ungrabMouse();  // the window lost the pointer
  h.advance(300);
  EXPECT_DOUBLE_EQ(button(2)->scaleValue(), 1.0);
  h.release(centreOf(2));
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 0);
  EXPECT_EQ(controller().selectedIndex.get(), 0);
  EXPECT_EQ(h.route(), "/barA");
}

// Catches keys that do something different from a press, act on a covered screen's bar as well
// (two events), or act under an open dialog.
TEST_F(BottomBarTest, KeysOneToFourPressTheCurrentScreensButtons) {
  h.open("/barB");  // /barA lies beneath with its own bar
  pressKey(Qt::Key_3);
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 1);
  EXPECT_EQ(controller().selectedIndex.get(), 2);
  EXPECT_EQ(h.route(), "/video02");

  // The video shows no bar: keys do nothing there.
  pressKey(Qt::Key_1);
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 1);
  EXPECT_EQ(controller().selectedIndex.get(), 2);
}

TEST_F(BottomBarTest, KeysDoNothingWhileADialogIsOpen) {
  MyConsts::showDialog(new ToastFactory(h.scheduler, "message", "ok", [] {}));
  h.advance(300);
  pressKey(Qt::Key_2);
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 0);
  EXPECT_EQ(controller().selectedIndex.get(), 0);
  MyConsts::closeDialog();
  h.advance(300);
  pressKey(Qt::Key_2);
  h.scheduler.runPending();
  EXPECT_EQ(*taps, 1);
  EXPECT_EQ(controller().selectedIndex.get(), 1);
  EXPECT_EQ(h.route(), "/video");
}

// Catches the spring-back curve missing: the release runs the elastic curve, not a plain ease.
TEST_F(BottomBarTest, ReleaseSpringsBackOnTheElasticCurve) {
  EXPECT_EQ(button(0)->scaleAnimationController().reverseCurve().name(), "ElasticInCurve(0.6)");
  EXPECT_EQ(button(0)->scaleAnimationController().curve().name(), engine::curves::ease().name());
}
