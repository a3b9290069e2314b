#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scope.h"
#include "engine/testing/manual_scheduler.h"

using engine::ManualScheduler;
using engine::Millis;

// Catches tasks run out of time order or out of FIFO order among equal due times.
TEST(ManualScheduler, RunsDueTasksInTimeOrderFifoAmongEquals) {
  ManualScheduler s;
  std::vector<std::string> log;
  s.after(Millis(30), [&] { log.push_back("c30"); });
  s.after(Millis(10), [&] { log.push_back("a10"); });
  s.after(Millis(10), [&] { log.push_back("b10"); });
  s.post([&] { log.push_back("p0"); });
  s.advance(Millis(9));
  EXPECT_EQ(log, std::vector<std::string>{"p0"});
  s.advance(Millis(21));
  EXPECT_EQ(log, (std::vector<std::string>{"p0", "a10", "b10", "c30"}));
  EXPECT_EQ(s.now(), Millis(30));
}

// Catches a scheduler that ignores tasks scheduled by tasks, or runs them at the wrong time.
TEST(ManualScheduler, RunsTasksScheduledByTasksWithinTheSameAdvance) {
  ManualScheduler s;
  std::vector<std::pair<std::string, long>> log;
  s.after(Millis(10), [&] {
    log.push_back({"outer", long(s.now().count())});
    s.after(Millis(5), [&] { log.push_back({"inner", long(s.now().count())}); });
    s.post([&] { log.push_back({"posted", long(s.now().count())}); });
  });
  s.advance(Millis(100));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], (std::pair<std::string, long>{"outer", 10}));
  EXPECT_EQ(log[1], (std::pair<std::string, long>{"posted", 10}));
  EXPECT_EQ(log[2], (std::pair<std::string, long>{"inner", 15}));
}

// Catches periodic tasks that drift, skip, or keep running after cancellation.
TEST(ManualScheduler, PeriodicTasksRunEveryPeriodUntilCancelled) {
  ManualScheduler s;
  std::vector<long> times;
  auto h = s.every(Millis(33), [&] { times.push_back(long(s.now().count())); });
  s.advance(Millis(100));
  EXPECT_EQ(times, (std::vector<long>{33, 66, 99}));
  h.cancel();
  EXPECT_EQ(s.pendingCount(), 0u);
  s.advance(Millis(100));
  EXPECT_EQ(times.size(), 3u);
}

// Catches a cancelled task that still runs, and a task that cannot cancel itself mid-run.
TEST(ManualScheduler, CancellationStopsPendingAndSelfCancelsPeriodic) {
  ManualScheduler s;
  int oneShot = 0, periodic = 0;
  auto h = s.after(Millis(10), [&] { ++oneShot; });
  engine::Handle self;
  self = s.every(Millis(10), [&] {
    if (++periodic == 2) self.cancel();
  });
  h.cancel();
  EXPECT_FALSE(h.active());
  s.advance(Millis(100));
  EXPECT_EQ(oneShot, 0);
  EXPECT_EQ(periodic, 2);
  h.cancel();  // twice is harmless
}

// Catches a scope that leaves timers alive after its view closed.
TEST(Scope, CloseCancelsEverythingItOwns) {
  ManualScheduler s;
  int fired = 0;
  {
    engine::Scope scope(s);
    scope.after(Millis(10), [&] { ++fired; });
    scope.every(Millis(5), [&] { ++fired; });
    scope.close();
    EXPECT_EQ(s.pendingCount(), 0u);
    // A task added after close does not outlive the closed scope.
    scope.after(Millis(1), [&] { ++fired; });
  }
  s.advance(Millis(50));
  EXPECT_EQ(fired, 0);
}

// Catches a destroyed scope leaving its tasks behind.
TEST(Scope, DestructionCancels) {
  ManualScheduler s;
  int fired = 0;
  {
    engine::Scope scope(s);
    scope.after(Millis(10), [&] { ++fired; });
  }
  s.advance(Millis(50));
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(s.pendingCount(), 0u);
}

// Catches a guarded callback that still runs after its scope closed or went (an answer reaching a
// closed view), or one that drops its arguments while the scope is open.
TEST(Scope, GuardRunsOnlyWhileOpen) {
  ManualScheduler s;
  std::vector<int> got;
  std::function<void(int)> afterClose;
  std::function<void(int)> afterDestruction;
  {
    engine::Scope scope(s);
    std::function<void(int)> guarded = scope.guard([&](int v) { got.push_back(v); });
    guarded(1);
    afterDestruction = scope.guard([&](int v) { got.push_back(v); });
    scope.close();
    guarded(2);
    afterClose = guarded;
  }
  afterClose(3);
  afterDestruction(4);
  EXPECT_EQ(got, std::vector<int>{1});
}
