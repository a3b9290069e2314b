#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/parts/card_turn.h"
#include "engine/core/scope.h"
#include "engine/testing/manual_scheduler.h"

using namespace std::chrono_literals;

// Named, not anonymous: the test files of a folder are compiled in batches.
namespace card_turn_steps {

struct Steps {
  engine::ManualScheduler scheduler;
  std::vector<std::pair<std::string, engine::Millis>> seen;
  engine::Task step(const char* name) {
    return [this, name] { seen.emplace_back(name, scheduler.now()); };
  }
};

// Catches a turn whose steps come at the wrong time or in the wrong order: the card turns away
// after its stagger and back the given time after that; without a stagger it turns away at once.
TEST(CardTurn, StepsComeAfterTheStaggerAndTheTurnBackTime) {
  Steps s;
  engine::Scope scope(s.scheduler);
  staggeredTurn(scope, 160ms, 600ms, s.step("away"), s.step("back"));
  s.scheduler.advance(159ms);
  EXPECT_TRUE(s.seen.empty());
  s.scheduler.advance(1000ms);
  ASSERT_EQ(s.seen.size(), 2u);
  EXPECT_EQ(s.seen[0], std::make_pair(std::string("away"), engine::Millis(160)));
  EXPECT_EQ(s.seen[1], std::make_pair(std::string("back"), engine::Millis(760)));

  s.seen.clear();
  turnAwayAndBack(scope, 600ms, s.step("away"), s.step("back"));
  ASSERT_EQ(s.seen.size(), 1u) << "the turn away runs at once";
  s.scheduler.advance(600ms);
  ASSERT_EQ(s.seen.size(), 2u);
  EXPECT_EQ(s.seen[1].first, "back");
}

// A card closed during its stagger or its turn does none of the later steps.
TEST(CardTurn, ClosingTheScopeDropsTheTurnUnderWay) {
  for (engine::Millis closeAt : {100ms, 300ms}) {
    Steps s;
    engine::Scope scope(s.scheduler);
    staggeredTurn(scope, 200ms, 600ms, s.step("away"), s.step("back"));
    s.scheduler.advance(closeAt);
    scope.close();
    s.scheduler.advance(2000ms);
    EXPECT_EQ(s.seen.size(), closeAt < 200ms ? 0u : 1u) << closeAt.count();
  }
}

}  // namespace card_turn_steps
