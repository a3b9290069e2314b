/*
 * Produces the changing times and the growing bracket of live mode. step raises the counter and
 * overwrites second-run times, and view exposes both for one competition, with the step count
 * serving as the number of revealed heats. The view points into the stored times, so it must not
 * be used after setEnabled clears them.
 */
#include "live_state.h"

#include <random>

#include "decimal.h"

namespace standin {

double fixtureTime(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return parseDecimal<double>(value.get<std::string>()).value_or(0);
  return 0;
}

bool LiveView::shows(const Competition& competition, size_t stageIndex, size_t heatIndex) const {
  if (revealedHeats < 0) return true;
  size_t before = 0;
  for (size_t s = 0; s < stageIndex && s < competition.stages.size(); ++s) {
    before += competition.stages[s].heats.size();
  }
  // Heats are numbered across stages: after a stage of 8 heats, heat 2 of the next has position 10
  // and shows from step 11.
  return static_cast<int>(before + heatIndex) < revealedHeats;
}

const RunTimes* LiveView::changed(const std::string& uids) const {
  if (!times) return nullptr;
  const auto it = times->find(uids);
  return it == times->end() ? nullptr : &it->second;
}

void LiveState::setEnabled(bool on) {
  enabled_ = on;
  steps_ = 0;
  times_.clear();
}

void LiveState::step(const FixtureStore& fixtures) {
  // Must come before the increment, because setEnabled resets the counter to 0.
  if (!enabled_) setEnabled(true);
  ++steps_;
  for (const Competition& c : fixtures.competitions()) {
    const size_t n = c.participants.size();
    if (n == 0) continue;
    // minstd_rand is fully specified, so the same step gives the same times everywhere.
    std::minstd_rand rng(static_cast<unsigned>(steps_ * 7919 + c.id));
    // Both draws may hit the same participant, who then keeps the later time.
    for (int pick = 0; pick < 2; ++pick) {
      const nlohmann::json& p = c.participants[rng() % n];
      const std::string uids = uidsText(p["uids"]);
      auto& times = times_[c.id];
      auto it = times.find(uids);
      if (it == times.end()) {
        // Starts from the fixture's times so that the first run survives when only the second is
        // replaced.
        it =
            times.emplace(uids, RunTimes{fixtureTime(p["score1"]), fixtureTime(p["score2"])}).first;
      }
      // The remainder is 0 to 3699, giving 38.00 to 74.99 seconds; 1250 gives 50.50.
      it->second.second = 38.0 + static_cast<double>(rng() % 3700) / 100.0;
    }
  }
}

LiveView LiveState::view(int competitionId) const {
  if (!enabled_) return {};
  const auto it = times_.find(competitionId);
  return LiveView{steps_, it == times_.end() ? nullptr : &it->second};
}

}  // namespace standin
