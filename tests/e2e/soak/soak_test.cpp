// The event-day soak: the application runs for hours of virtual time against live data (the
// stand-in's live mode changes times and the bracket every 5 s), the boards paging and handing
// over by themselves, and every 30 minutes the operator races the final on the camera page and
// returns to the boards through the bracket. Every virtual hour it prints the screens alive, the
// scheduled tasks, the open event subscriptions and the heap in use; each must stay within a small
// bound of its first-hour value.
//
//   e2e_soak_tests [--hours N]     (default 2; the full event day is --hours 12)
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <malloc.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/models/data_model.h"
#include "app/pages/cam_page.h"
#include "app/pages/competition_page03.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/matchParts/match_bracket.h"
#include "app/untils/my_consts.h"
#include "app_flow.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/events/event_bus.h"
#include "engine/ui/image_loader.h"

// AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ZV_ADDRESS_SANITIZER)
// AddressSanitizer's allocator statistics (GCC ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

int g_hours = 2;

constexpr int kMinute = 60 * 1000;
constexpr int kHour = 60 * kMinute;
constexpr int kRaceEvery = 30 * kMinute;

/// Heap in use: AddressSanitizer's allocator count in sanitized builds (mallinfo2 does not see
/// it), glibc's otherwise.
long long heapInUse() {
#if defined(ZV_ADDRESS_SANITIZER)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

struct Sample {
  int hour = 0;
  std::size_t pages = 0;
  std::size_t tasks = 0;
  std::size_t subscriptions = 0;
  long long heap = 0;
  int races = 0;
};

class Soak : public ::testing::Test {
 protected:
  e2e::AppFlow flow;
  testing_support::AppHarness& h = flow.harness();
  int races = 0;

  Sample sample(int hour) {
    return Sample{hour,
                  h.navigator().depth(),
                  h.scheduler.pendingCount(),
                  h.context().eventBus().subscriptionCount(),
                  heapInUse(),
                  races};
  }

  // From the boards: the bracket (key 3), a tap on a group, one lap on the camera page,
  // RESTART and FINISH back to the bracket, then the all-participants board (key 1).
  void raceTheFinal() {
    flow.key(Qt::Key_3);
    ASSERT_TRUE(flow.runUntil("/finalMatch", 10000)) << flow.route().toStdString();
    flow.run(2000, 50);
    // A first-stage group: decided from the start of the day (a group without pilots yet, such
    // as the final early on, stays on the bracket with a toast).
    auto* bracket = flow.page<CompetitionPage03>()->bracket();
    const auto& areas = bracket->groupAreas();
    const auto group = std::find_if(areas.begin(), areas.end(),
                                    [](const MatchBracket::GroupArea& a) { return a.code == 0; });
    ASSERT_NE(group, areas.end());
    h.tap(bracket->mapToScene(group->rect.center()));
    ASSERT_TRUE(flow.runUntil("/competitionDetailCameraPage", 10000)) << flow.route().toStdString();
    flow.run(500);
    auto* cam = flow.page<CamPage>();
    while (MyConsts::lapCount() != 1) cam->control()->lapTarget()->onTap();
    flow.key(Qt::Key_Space);
    flow.run(3900);
    const auto& views = cam->cameraViews();
    for (int t = 0; t < 120000; t += 1000) {
      if (std::all_of(views.begin(), views.end(),
                      [](auto* v) { return !v->user() || v->gateRules().finished(); }))
        break;
      flow.run(1000);
    }
    for (auto* view : views)
      if (view->user()) {
        EXPECT_EQ(view->user()->lapNum, 1) << "race " << races;
      }
    flow.key(Qt::Key_R);
    flow.run(500);
    while (cam->lastRecordPath().isEmpty()) ASSERT_TRUE(h.scheduler.waitForPosted());
    QFile::remove(cam->lastRecordPath());
    flow.key(Qt::Key_F);
    ASSERT_TRUE(flow.runUntil("/finalMatch", 10000)) << flow.route().toStdString();
    flow.run(12000, 50);  // the bracket refreshes on its own meanwhile
    flow.key(Qt::Key_1);
    ASSERT_TRUE(flow.runUntil("/main", 10000)) << flow.route().toStdString();
    ++races;
  }
};

// Catches anything that piles up over an event day: screens never let go, timers or animation
// tasks left running by closed screens, event subscriptions not cancelled, memory that grows
// with every refresh, page turn, transition or race.
TEST_F(Soak, BoardsRacesAndLiveDataStayFlat) {
  // The application's lines go to a log file as on the event day; the console copy (a line per
  // camera frame and clock tick, millions over the hours) would only fill the test's output.
  QTemporaryDir logs;
  ASSERT_TRUE(logs.isValid());
  QString why;
  const std::shared_ptr<engine::LogFile> log = engine::LogFile::open(logs.path(), &why);
  ASSERT_TRUE(log) << why.toStdString();
  engine::setLogFile(log);
  engine::setLogToConsole(false);
  const auto restoreLog = qScopeGuard([] {
    engine::setLogToConsole(true);
    engine::setLogFile(nullptr);
  });

  flow.service().startLive(std::chrono::milliseconds(5000));
  h.app->start();
  ASSERT_TRUE(flow.runUntil("/login", 10000));
  flow.run(1500);
  flow.typeAndEnter("42");
  ASSERT_TRUE(flow.runUntil("/main", 5000));

  std::vector<Sample> samples;
  int nextRace = kRaceEvery;
  std::printf("hour  pages  tasks  subscriptions  heap_bytes  races\n");
  for (int hour = 1; hour <= g_hours; ++hour) {
    const int hourEnd = hour * kHour;
    while (h.scheduler.now().count() < hourEnd) {
      if (h.scheduler.now().count() >= nextRace && flow.route() == "/main") {
        ASSERT_NO_FATAL_FAILURE(raceTheFinal());
        nextRace += kRaceEvery;
      }
      flow.run(1000, 50);
    }
    // Sample where the boards cycle is in the same state each hour: the all-participants board
    // just opened.
    const std::vector<QString> seen = flow.routeLog();
    ASSERT_TRUE(flow.runUntil("/main", 90000));
    if (flow.routeLog().size() == seen.size()) {
      // Already on it: wait for the next time it opens.
      const std::size_t before = flow.routeLog().size();
      for (int t = 0; t < 120000 && flow.routeLog().size() == before; t += 100) flow.run(100, 50);
      ASSERT_TRUE(flow.runUntil("/main", 90000));
    }
    flow.run(2000, 50);
    samples.push_back(sample(hour));
    const Sample& s = samples.back();
    std::printf("%4d  %5zu  %5zu  %13zu  %10lld  %5d\n", s.hour, s.pages, s.tasks, s.subscriptions,
                s.heap, s.races);
    std::fflush(stdout);
  }

  ASSERT_GE(samples.size(), 2u) << "run at least two hours to compare";
  const Sample& first = samples.front();
  for (const Sample& s : samples) {
    EXPECT_LE(s.pages, first.pages + 1) << "hour " << s.hour;
    EXPECT_LE(s.tasks, first.tasks + 20) << "hour " << s.hour;
    EXPECT_LE(s.subscriptions, first.subscriptions + 10) << "hour " << s.hour;
    EXPECT_LE(s.heap, first.heap + 16ll * 1024 * 1024) << "hour " << s.hour;
  }
  std::printf(
      "start vs end: pages %zu -> %zu, tasks %zu -> %zu, subscriptions %zu -> %zu, heap %lld -> "
      "%lld bytes, races %d\n",
      first.pages, samples.back().pages, first.tasks, samples.back().tasks, first.subscriptions,
      samples.back().subscriptions, first.heap, samples.back().heap, samples.back().races);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--hours") == 0 && i + 1 < argc) g_hours = std::atoi(argv[++i]);
  return RUN_ALL_TESTS();
}
