#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scope.h"
#include "engine/events/event_bus.h"
#include "engine/testing/manual_scheduler.h"

using engine::Millis;

namespace {
struct Ping {
  int n = 0;
};
struct Pong {};

struct BusTest : ::testing::Test {
  engine::ManualScheduler scheduler;
  engine::EventBus bus{scheduler};
};
}  // namespace

// Catches synchronous delivery inside fire(), and delivery out of subscription order.
TEST_F(BusTest, DeliversLaterInSubscriptionOrderOnlyMatchingType) {
  std::vector<std::string> log;
  bus.on<Ping>([&](const Ping& p) { log.push_back("a" + std::to_string(p.n)); });
  bus.on<Pong>([&](const Pong&) { log.push_back("pong"); });
  bus.on<Ping>([&](const Ping& p) { log.push_back("b" + std::to_string(p.n)); });
  bus.fire(Ping{7});
  EXPECT_TRUE(log.empty());
  scheduler.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a7", "b7"}));
}

// Catches an event kept for subscribers that arrive after it was fired.
TEST_F(BusTest, EventFiredBeforeSubscriptionIsLost) {
  int got = 0;
  bus.fire(Ping{1});
  scheduler.runPending();
  bus.on<Ping>([&](const Ping&) { ++got; });
  scheduler.advance(Millis(100));
  EXPECT_EQ(got, 0);
  // Subscribing between fire and delivery does not receive it either.
  bus.fire(Ping{2});
  int late = 0;
  bus.on<Ping>([&](const Ping&) { ++late; });
  scheduler.runPending();
  EXPECT_EQ(got, 1);
  EXPECT_EQ(late, 0);
}

// Catches a bus that delivers only to the first of two open instances of the same view.
TEST_F(BusTest, TwoInstancesOfTheSameListenerBothReceive) {
  int first = 0, second = 0;
  engine::Scope viewA(scheduler), viewB(scheduler);
  viewA.adopt(bus.on<Pong>([&](const Pong&) { ++first; }));
  viewB.adopt(bus.on<Pong>([&](const Pong&) { ++second; }));
  bus.fire(Pong{});
  scheduler.runPending();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  viewA.close();
  bus.fire(Pong{});
  scheduler.runPending();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(bus.subscriptionCount(), 1u);
}

// Catches re-entrant delivery: an event fired from a handler reaches the handler's own view only
// after the handler returned.
TEST_F(BusTest, EventFiredFromHandlerArrivesAfterHandlerReturns) {
  std::vector<std::string> log;
  bus.on<Ping>([&](const Ping& p) {
    log.push_back("enter" + std::to_string(p.n));
    if (p.n == 1) bus.fire(Ping{2});
    log.push_back("leave" + std::to_string(p.n));
  });
  bus.fire(Ping{1});
  scheduler.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"enter1", "leave1", "enter2", "leave2"}));
}

// Catches delivery to a subscription cancelled between fire and delivery.
TEST_F(BusTest, CancelledBeforeDeliveryReceivesNothing) {
  int got = 0;
  auto h = bus.on<Ping>([&](const Ping&) { ++got; });
  bus.fire(Ping{});
  h.cancel();
  scheduler.runPending();
  EXPECT_EQ(got, 0);
}
