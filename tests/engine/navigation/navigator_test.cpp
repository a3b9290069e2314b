#include <gtest/gtest.h>

#include <QGraphicsScene>

#include "engine/navigation/navigator.h"
#include "engine/testing/manual_scheduler.h"
#include "support/qt_app.h"

using engine::Millis;

namespace {
int g_live = 0;

/// A screen that counts its lifecycle and keeps a periodic timer in its scope.
class CountingPage : public engine::Page {
 public:
  CountingPage(engine::Scheduler& s, QVariantList pageArgs) : Page(s), args(std::move(pageArgs)) {
    ++g_live;
  }
  ~CountingPage() override { --g_live; }
  QVariantList args;
  int opened = 0, closed = 0, ticks = 0;
  std::vector<bool> coverings;  // true: covered, false: uncovered, in order

 protected:
  void onCovered() override { coverings.push_back(true); }
  void onUncovered() override { coverings.push_back(false); }
  void onOpen() override {
    ++opened;
    scope().every(Millis(100), [this] { ++ticks; });
  }
  void onClose() override { ++closed; }
};

struct NavigatorTest : testing_support::WithQtApp, ::testing::Test {
  engine::ManualScheduler scheduler;
  QGraphicsScene scene;

  std::unique_ptr<engine::Navigator> make(std::size_t limit = 10) {
    std::vector<engine::RouteEntry> routes;
    for (const char* name : {"/userLogin", "/login", "/a", "/b", "/c"}) {
      routes.push_back({name,
                        [this](const QVariantList& args) {
                          return std::make_unique<CountingPage>(scheduler, args);
                        },
                        engine::Transition::FadeIn, Millis(700), engine::curves::linear()});
    }
    routes.push_back({"/unbuilt", nullptr, engine::Transition::Fade, std::nullopt, std::nullopt});
    engine::NavigatorOptions options;
    options.historyLimit = limit;
    options.anchorRoute = "/login";
    return std::make_unique<engine::Navigator>(scene, scheduler, std::move(routes), options);
  }
  CountingPage* top(engine::Navigator& n) { return static_cast<CountingPage*>(n.currentPage()); }
};
}  // namespace

// Catches a second push of the current route, and arguments not reaching the screen's factory.
TEST_F(NavigatorTest, PushPassesArgumentsAndIgnoresTheCurrentRoute) {
  auto nav = make();
  EXPECT_TRUE(nav->pushNamed("/a", {QVariant(3), QVariantList{1, 2}}));
  EXPECT_EQ(top(*nav)->args.at(0).toInt(), 3);
  EXPECT_EQ(top(*nav)->args.at(1).toList().size(), 2);
  EXPECT_EQ(top(*nav)->opened, 1);
  EXPECT_FALSE(nav->pushNamed("/a"));
  EXPECT_EQ(nav->depth(), 1u);
  EXPECT_TRUE(nav->pushNamed("/b"));
  EXPECT_TRUE(nav->pushNamed("/a"));  // not current any more
  EXPECT_EQ(nav->depth(), 3u);
}

// Catches a crash or a push for a route that has no screen yet.
TEST_F(NavigatorTest, MissingRoutePushesNothing) {
  auto nav = make();
  nav->pushNamed("/a");
  EXPECT_FALSE(nav->pushNamed("/unbuilt"));
  EXPECT_FALSE(nav->pushNamed("/nowhere"));
  EXPECT_EQ(nav->currentRoute(), "/a");
}

// Catches a cross-fade that jumps, never finishes, or leaves covered pages painting.
TEST_F(NavigatorTest, FadeInCrossFadesThenHidesCoveredPages) {
  auto nav = make();
  nav->pushNamed("/a");
  scheduler.advance(Millis(800));
  auto* first = nav->currentPage();
  nav->pushNamed("/b");
  auto* second = nav->currentPage();
  EXPECT_DOUBLE_EQ(second->opacity(), 0.0);
  scheduler.advance(Millis(350));
  EXPECT_NEAR(second->opacity(), 0.5, 0.05);
  EXPECT_TRUE(first->isVisible());
  scheduler.advance(Millis(400));
  EXPECT_DOUBLE_EQ(second->opacity(), 1.0);
  EXPECT_FALSE(first->isVisible());
}

// Catches pop leaving the popped page's timers alive or the page below hidden.
TEST_F(NavigatorTest, PopClosesTheTopPageAndRevealsTheOneBelow) {
  auto nav = make();
  nav->pushNamed("/a");
  nav->pushNamed("/b");
  scheduler.advance(Millis(1000));
  auto* below = nav->currentPage() == nullptr ? nullptr : top(*nav);
  ASSERT_NE(below, nullptr);
  const int before = g_live;
  EXPECT_TRUE(nav->pop());
  EXPECT_EQ(nav->currentRoute(), "/a");
  EXPECT_TRUE(nav->currentPage()->isVisible());
  EXPECT_EQ(below->closed, 1);
  scheduler.advance(Millis(1000));
  EXPECT_EQ(g_live, before - 1);
  EXPECT_FALSE(nav->pop());  // the last page stays
}

// Catches unbounded history: a day of board cycling must keep live pages and timers bounded,
// close trimmed pages (their timers stop), and keep the entry pages at the bottom.
TEST_F(NavigatorTest, LongCycleKeepsHistoryBounded) {
  g_live = 0;
  auto nav = make(10);
  nav->pushNamed("/userLogin");
  nav->pushNamed("/login");
  const char* cycle[] = {"/a", "/b", "/c"};
  for (int i = 0; i < 300; ++i) {
    nav->pushNamed(cycle[i % 3]);
    scheduler.advance(Millis(1000));
  }
  EXPECT_EQ(nav->depth(), 10u);
  EXPECT_EQ(g_live, 10);
  // One periodic timer per live page, nothing left over from trimmed ones.
  EXPECT_EQ(scheduler.pendingCount(), 10u);
  auto names = nav->routeNames();
  EXPECT_EQ(names[0], "/userLogin");
  EXPECT_EQ(names[1], "/login");
  EXPECT_EQ(names.back(), "/c");
}

// Catches trimming that destroys a page while its own timer callback is still running.
TEST_F(NavigatorTest, PageTrimmedFromItsOwnTimerIsDestroyedSafelyLater) {
  auto nav = make(3);
  nav->pushNamed("/login");
  nav->pushNamed("/a");
  auto* a = nav->currentPage();
  bool pushed = false;
  a->scope().after(Millis(10), [&] {
    nav->pushNamed("/b");
    nav->pushNamed("/c");  // trims "/a" while its callback runs
    pushed = true;
    EXPECT_EQ(a->routeName(), "/a");  // still alive inside the callback
  });
  scheduler.advance(Millis(20));
  EXPECT_TRUE(pushed);
  EXPECT_EQ(nav->routeNames(), (std::vector<QString>{"/login", "/b", "/c"}));
}

// Catches a page that is not told it was covered by a push or is on top again after a pop, is
// told twice, or is told after it closed (popped pages are never uncovered).
TEST_F(NavigatorTest, PagesHearWhenTheyAreCoveredAndUncovered) {
  auto nav = make();
  nav->pushNamed("/userLogin");
  auto* first = dynamic_cast<CountingPage*>(nav->currentPage());
  nav->pushNamed("/login");
  auto* second = dynamic_cast<CountingPage*>(nav->currentPage());
  nav->pushNamed("/login");  // already current: nothing changes
  nav->pushNamed("/a");
  EXPECT_EQ(first->coverings, std::vector<bool>{true});
  EXPECT_EQ(second->coverings, std::vector<bool>{true});
  EXPECT_TRUE(second->covered());
  nav->pop();
  EXPECT_EQ(second->coverings, (std::vector<bool>{true, false}));
  EXPECT_FALSE(second->covered());
  nav->pop();
  EXPECT_EQ(first->coverings, (std::vector<bool>{true, false}));
  EXPECT_EQ(second->coverings, (std::vector<bool>{true, false}));
  scheduler.advance(Millis(1000));  // popped pages go on a later turn
}
