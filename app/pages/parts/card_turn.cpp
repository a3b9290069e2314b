#include "app/pages/parts/card_turn.h"

#include "engine/core/scope.h"

void turnAwayAndBack(engine::Scope& scope, engine::Millis backAfter, engine::Task away,
                     engine::Task back) {
  away();
  scope.after(backAfter, std::move(back));
}

void staggeredTurn(engine::Scope& scope, engine::Millis stagger, engine::Millis backAfter,
                   engine::Task away, engine::Task back) {
  // The scope outlives what it owns: the delayed step may hold on to it.
  scope.after(stagger, [&scope, backAfter, away = std::move(away), back = std::move(back)] {
    turnAwayAndBack(scope, backAfter, away, back);
  });
}
