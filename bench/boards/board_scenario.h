#pragma once

#include <QString>
#include <functional>
#include <vector>

/// One measurement of bench_boards. A scenario lives in its own file and registers itself with
/// a static `registerBoardScenario(...)`; main runs every registered scenario in `order`, then
/// prints what each returned as name=value lines.
struct BoardScenario {
  /// Sort key: scenarios run in ascending order (ties by name).
  int order = 0;
  QString name;
  /// Measures; `smoke` asks for a brief run. Returns the figures, or false on a failed
  /// measurement (with `error` set).
  struct Result {
    bool ok = true;
    QString error;
    std::vector<std::pair<QString, double>> figures;
  };
  std::function<Result(bool smoke)> run;
};

/// Adds `scenario` to the registry; returns true so it can initialise a static.
bool registerBoardScenario(BoardScenario scenario);
/// Every registered scenario, in run order.
std::vector<BoardScenario> boardScenarios();
