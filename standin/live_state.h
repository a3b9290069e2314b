#pragma once

#include <map>
#include <string>
#include <utility>

#include "fixture_store.h"

namespace standin {

/// Times of one participant in seconds: first and second run.
using RunTimes = std::pair<double, double>;

/// What live mode changes, as a view for building answers. When live mode is off every heat
/// shows and the fixture's times stand.
struct LiveView {
  int revealedHeats = -1;                                  // -1: every heat
  const std::map<std::string, RunTimes>* times = nullptr;  // changed times by uids, or none

  /// Whether heat `heatIndex` of stage `stageIndex` (in play order c … sss) is shown.
  bool shows(const Competition& competition, size_t stageIndex, size_t heatIndex) const;
  /// The changed times of `uids`, or nullptr when the fixture's stand.
  const RunTimes* changed(const std::string& uids) const;
};

/// Live mode: a deterministic sequence of steps. Each step gives two participants of every
/// competition a new second-run time and shows one more heat of the bracket. Not thread-safe:
/// the service state guards it.
class LiveState {
 public:
  /// Switches live mode on, from its opening state (no heat shown, fixture times), or off.
  void setEnabled(bool on);
  bool enabled() const { return enabled_; }
  /// Advances one step (switching live mode on first when it is off).
  void step(const FixtureStore& fixtures);
  /// Steps taken since live mode was switched on.
  int steps() const { return steps_; }
  /// The view of competition `competitionId` for building answers.
  LiveView view(int competitionId) const;

 private:
  bool enabled_ = false;
  int steps_ = 0;
  std::map<int, std::map<std::string, RunTimes>> times_;  // by competition id, then uids
};

/// Reads a fixture time (a number or a text holding one); 0 when it holds none.
double fixtureTime(const nlohmann::json& value);

}  // namespace standin
