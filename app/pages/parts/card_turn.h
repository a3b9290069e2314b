#pragma once

#include "engine/core/scheduler.h"

namespace engine {
class Scope;
}

/// The turn a board's card makes when its data is renewed, in two steps: `away` now (the card
/// turns away; a card that takes its new data face down does so here too), and `back`
/// `backAfter` later (the card takes its new data and turns back). The later step belongs to
/// `scope`: closing it (with the card) drops a turn under way.
void turnAwayAndBack(engine::Scope& scope, engine::Millis backAfter, engine::Task away,
                     engine::Task back);

/// The same turn begun `stagger` from now: each card of a column waits its place × a step, so
/// the column turns one card after another. Both steps belong to `scope`.
void staggeredTurn(engine::Scope& scope, engine::Millis stagger, engine::Millis backAfter,
                   engine::Task away, engine::Task back);
