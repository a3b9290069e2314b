#include <gtest/gtest.h>

#include "app/controllers/mian_page_controller.h"
#include "app/managers/router_manager.h"
#include "app/untils/my_consts.h"
#include "app/untils/ok_toast.h"
#include "engine/core/object_registry.h"
#include "engine/navigation/page.h"
#include "support/app_harness.h"

using testing_support::AppHarness;

namespace {
/// A plain screen standing in for the transition videos in these tests.
class BlankPage : public engine::Page {
 public:
  using Page::Page;
};

std::vector<engine::RouteEntry> blankRoutes(engine::Scheduler& s) {
  std::vector<engine::RouteEntry> routes;
  for (const char* name : {"/userLogin", "/video", "/video02"})
    routes.push_back({name, [&s](const QVariantList&) { return std::make_unique<BlankPage>(s); },
                      engine::Transition::FadeIn, engine::Millis(0), std::nullopt});
  return routes;
}

class DialogBody : public QGraphicsObject {
 public:
  QRectF boundingRect() const override { return {0, 0, 600, 300}; }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};
}  // namespace

// Catches formatting faults: padding of seconds, decimals, minutes past 59, and a rest that
// rounds up to a whole ten or sixty.
TEST(TimeToStr, FormatsMinutesAndSeconds) {
  const std::pair<double, const char*> cases[] = {
      {75.5, "1:15.50"},    {5.25, "0:05.25"},  {600, "10:00.00"},
      {9.5, "0:09.50"},     {10, "0:10.00"},    {0, "0:00.00"},
      {3725.1, "62:05.10"}, {9.999, "0:10.00"}, {59.996, "1:00.00"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(MyConsts::timeToStr(seconds), text) << seconds;
}

// Catches a wrong elastic-in formula (sign, period, amplitude) or text form. Like every curve it
// starts at exactly 0 and ends at exactly 1.
TEST(MyElasticInCurve, MatchesHandComputedPoints) {
  const engine::Curve c = MyElasticInCurve(2.0, 0.6);
  EXPECT_EQ(c(1.0), 1.0);
  EXPECT_EQ(c(0.0), 0.0);
  EXPECT_NEAR(c(0.99), -2 * std::exp2(-0.1) * std::sin(-0.16 * 2 * M_PI / 0.6), 1e-9);
  EXPECT_NEAR(c(0.9), 0.5, 1e-9);
  EXPECT_NEAR(c(0.8), -0.25, 1e-9);
  EXPECT_EQ(c.name(), "ElasticInCurve(0.6)");
}

// Catches shared state started in the wrong place.
TEST(MyConstsStart, ValuesTheBoardsExpect) {
  testing_support::ContextHarness fresh;
  EXPECT_EQ(MyConsts::currentCompetitionId(), -1);
  EXPECT_TRUE(MyConsts::isOnBoards());
  EXPECT_FALSE(MyConsts::isAruco());
  EXPECT_FALSE(MyConsts::isRaceStarted());
  EXPECT_EQ(MyConsts::lapCount(), 3);
  for (int ch :
       {MyConsts::channelNumBlue(), MyConsts::channelNumYellow(), MyConsts::channelNumGreen()}) {
    EXPECT_GE(ch, 1);
    EXPECT_LE(ch, 8);
  }
}

// Catches a route table out of order or with wrong transitions.
TEST(RouterManager, TableHasTheTwelveRoutesInOrder) {
  const auto& routes = RouterManager::routes();
  const char* names[] = {"/userLogin",
                         "/login",
                         "/scanPage",
                         "/main",
                         "/topPage",
                         "/video",
                         "/video02",
                         "/video03",
                         "/finalMatch",
                         "/top3Page",
                         "/CompetitionDetailPage",
                         "/competitionDetailCameraPage"};
  ASSERT_EQ(routes.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(routes[i].name, names[i]);
  EXPECT_EQ(routes[2].transition, engine::Transition::Fade);
  EXPECT_EQ(routes[0].duration, engine::Millis(700));
  EXPECT_EQ(routes[5].duration, engine::Millis(1000));
  EXPECT_EQ(routes[5].curve->name(), engine::curves::easeOutCubic().name());
  EXPECT_FALSE(routes[8].duration.has_value());
}

struct ShellTest : ::testing::Test {
  AppHarness h{blankRoutes(h.scheduler)};
};

// Catches a board switch that starts a video when the board is already selected, or picks the
// wrong video or destination flag.
TEST_F(ShellTest, SelectIndexBottomBarPicksTheVideoAndDestination) {
  auto controller = MainPageController::of(h.context());
  ASSERT_TRUE(controller);
  controller->selectedIndex.set(0);
  h.navigator().pushNamed("/userLogin");
  controller->selectIndexBottomBar(0);
  EXPECT_EQ(h.navigator().depth(), 1u);

  controller->selectIndexBottomBar(1);
  EXPECT_EQ(h.navigator().currentRoute(), "/video");
  EXPECT_TRUE(MyConsts::isToTopPage());
  EXPECT_EQ(controller->selectedIndex.get(), 1);

  controller->selectIndexBottomBar(3);
  EXPECT_EQ(h.navigator().currentRoute(), "/video02");
  controller->selectIndexBottomBar(0);
  EXPECT_EQ(h.navigator().currentRoute(), "/video");
  EXPECT_FALSE(MyConsts::isToTopPage());

  const auto depth = h.navigator().depth();
  controller->selectIndexBottomBar(9);
  EXPECT_EQ(h.navigator().depth(), depth);
  EXPECT_EQ(controller->selectedIndex.get(), 9);
  controller->selectedIndex.set(0);
}

// Catches dialogs that replace each other, or a close that leaves the flag set while the lower
// dialog stays up.
TEST_F(ShellTest, TwoDialogsStackAndClosingTheUpperClearsTheFlag) {
  auto* lower = new DialogBody;
  auto* upper = new DialogBody;
  MyConsts::showDialog(lower);
  MyConsts::showDialog(upper);
  EXPECT_TRUE(MyConsts::isDialogOpen());
  EXPECT_EQ(h.app->dialogs().count(), 2u);
  h.advance(400);
  MyConsts::closeDialog();
  EXPECT_FALSE(MyConsts::isDialogOpen());
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 1u);
  EXPECT_EQ(h.app->dialogs().topContent(), lower);
  EXPECT_TRUE(lower->isVisible());
}

// Catches wrong opening or closing transition formulas.
TEST_F(ShellTest, DialogTransitionUsesOpeningThenClosingForm) {
  const engine::Curve back = engine::curves::easeOutBack();
  const engine::Curve quart = engine::curves::easeOutQuart();
  for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    MyConsts::isDialogOpen() = true;
    auto open = MyConsts::dialogLook(t);
    EXPECT_NEAR(open.opacity, t, 1e-12);
    EXPECT_NEAR(open.scale, 0.6 + 0.4 * back(t), 1e-12);
    MyConsts::isDialogOpen() = false;
    auto closing = MyConsts::dialogLook(t);
    const double u = 1 - quart(1 - t);
    EXPECT_NEAR(closing.opacity, u, 1e-12);
    EXPECT_NEAR(closing.scale, 0.6 + 0.4 * u, 1e-12);
  }
  // On screen: halfway through opening the card follows the opening form.
  auto* body = new DialogBody;
  MyConsts::showDialog(body);
  h.advance(150);
  MyConsts::isDialogOpen() = true;
  EXPECT_NEAR(body->scale(), 0.6 + 0.4 * back(0.5), 0.03);
  EXPECT_NEAR(body->opacity(), 0.5, 0.06);
  h.advance(200);
  EXPECT_NEAR(body->scale(), 1.0, 1e-9);
}

// Catches a barrier that ignores taps, or one that closes a dialog that refuses barrier dismissal.
TEST_F(ShellTest, BarrierDismissesOnlyWhenAllowed) {
  MyConsts::showDialog(new DialogBody, /*barrierDismissible=*/false);
  h.advance(400);
  h.tap({50, 50});
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 1u);
  MyConsts::closeDialog();
  h.advance(400);
  MyConsts::showDialog(new DialogBody, true);
  h.advance(400);
  h.tap({50, 50});
  EXPECT_FALSE(MyConsts::isDialogOpen());
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
}

// Catches toasts that never leave, or that show off-centre.
TEST_F(ShellTest, OkToastShowsCentredThenGoes) {
  MyConsts::showOkToast("请输入GP ID");
  h.advance(300);
  auto toasts = h.findAll<OkToast>();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0]->text(), "请输入GP ID");
  const QRectF r = toasts[0]->sceneBoundingRect();
  EXPECT_NEAR(r.center().x(), 960, 1);
  EXPECT_NEAR(r.center().y(), 540, 1);
  EXPECT_DOUBLE_EQ(toasts[0]->opacity(), 1.0);
  h.advance(3000);
  EXPECT_TRUE(h.findAll<OkToast>().empty());
}
