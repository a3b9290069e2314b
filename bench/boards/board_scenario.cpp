/*
 * Collects the board scenarios and hands out a sorted copy.
 */
#include "board_scenario.h"

#include <algorithm>

namespace {
std::vector<BoardScenario>& registry() {
  // Created on first use, so static initialisers in other files can register in whatever order
  // they run.
  static std::vector<BoardScenario> scenarios;
  return scenarios;
}
}  // namespace

bool registerBoardScenario(BoardScenario scenario) {
  registry().push_back(std::move(scenario));
  return true;
}

std::vector<BoardScenario> boardScenarios() {
  std::vector<BoardScenario> out = registry();
  std::sort(out.begin(), out.end(), [](const BoardScenario& a, const BoardScenario& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  return out;
}
