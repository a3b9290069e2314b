/*
 * Builds the "data" part of the competition answers from stored fixtures with a live view laid
 * over them. The list builders first index the visible heats in a Bracket, then copy participants
 * and add slots, rankings and the "is_jin" flag from that index. The fixtures are only read and
 * nothing is kept between calls, so the same inputs give the same answer.
 */
#include "competition_answers.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace standin {
namespace {

using nlohmann::json;

// Scores travel as text with two decimals: 9.5 becomes "9.50".
std::string timeText(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", seconds);
  return buffer;
}

// The stage slot ("c7") each participant holds, for the stages live mode shows.
struct Bracket {
  std::map<std::string, std::vector<std::optional<std::string>>> byUids;  // uids → per stage

  Bracket(const Competition& c, const LiveView& live) {
    for (size_t s = 0; s < c.stages.size(); ++s) {
      for (size_t h = 0; h < c.stages[s].heats.size(); ++h) {
        if (!live.shows(c, s, h)) continue;
        for (const StageSlot& slot : c.stages[s].heats[h]) {
          auto& held = byUids[slot.uids];
          // Gives every stage an entry, empty until filled. For a participant met in an earlier
          // stage the size is already right and the slots found so far stay.
          held.resize(c.stages.size());
          held[s] = slot.contest;
        }
      }
    }
  }

  // The stage slot of `uids` in stage `stage`, or nothing.
  const std::optional<std::string>* at(const std::string& uids, size_t stage) const {
    // Null covers three cases: no visible slot at all, a stage past the last, and a stage the
    // participant is not in. The pointer refers into byUids, so it must not outlive the Bracket.
    const auto it = byUids.find(uids);
    if (it == byUids.end() || stage >= it->second.size() || !it->second[stage]) return nullptr;
    return &it->second[stage];
  }

  // "contest1" … "contest6": the slot in stages c … sss where the participant holds one.
  void addContests(json& element, const std::string& uids, size_t stages) const {
    // Stage index 0 gives "contest1". A participant in stages 0 and 2 gets "contest1" and
    // "contest3" and no "contest2" key.
    for (size_t s = 0; s < stages && s < 6; ++s) {
      if (const auto* slot = at(uids, s)) element["contest" + std::to_string(s + 1)] = **slot;
    }
  }
};

// The participant object without its run times, as the match and top lists carry it.
json withoutTimes(const json& participant) {
  json element = participant;
  element.erase("score1");
  element.erase("score2");
  return element;
}

// A time of zero or less counts as no time: 0 and 14.2 give 14.2. With neither run timed the
// result is not positive, which userTopData() uses to leave the participant out. Live times
// replace both stored ones, not just the better.
double bestTime(const json& participant, const LiveView& live) {
  double first = fixtureTime(participant["score1"]);
  double second = fixtureTime(participant["score2"]);
  if (const RunTimes* changed = live.changed(uidsText(participant["uids"]))) {
    std::tie(first, second) = *changed;
  }
  if (first <= 0) return second;
  if (second <= 0) return first;
  return std::min(first, second);
}

}  // namespace

json detailData(const Competition& competition) {
  return json{{"detail", competition.detail}};
}

json userAllData(const Competition& competition, const LiveView& live) {
  const Bracket bracket(competition, live);
  json list = json::array();
  for (const json& participant : competition.participants) {
    json element = participant;
    const std::string uids = uidsText(participant["uids"]);
    if (const RunTimes* changed = live.changed(uids)) {
      element["score1"] = timeText(changed->first);
      element["score2"] = timeText(changed->second);
    }
    bracket.addContests(element, uids, competition.stages.size());
    element["is_jin"] = bracket.at(uids, 0) != nullptr;
    list.push_back(element);
  }
  return json{{"list", list}};
}

json userTopData(const Competition& competition, const LiveView& live) {
  const Bracket bracket(competition, live);
  std::vector<std::pair<std::string, std::string>> ranked;  // uids, "score"
  // Without live times the stored top list is used as it stands, in its own order and with its own
  // score texts; otherwise the ranking is worked out from the best times.
  if (!live.times) {
    for (const json& entry : competition.top) {
      ranked.emplace_back(entry.at("uids").get<std::string>(),
                          entry.at("score").get<std::string>());
    }
  } else {
    std::vector<std::pair<double, const json*>> order;
    for (const json& p : competition.participants) {
      const double best = bestTime(p, live);
      if (best > 0) order.emplace_back(best, &p);
    }
    // Stable, so participants with equal times keep their fixture order and the answer does not
    // shift between calls.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The stored top list sets the greatest length: with 20 timed and 16 stored, 16 remain; with
    // 10 timed, all 10 do.
    order.resize(std::min(order.size(), competition.top.size()));
    for (const auto& [best, p] : order) ranked.emplace_back(uidsText((*p)["uids"]), timeText(best));
  }
  json list = json::array();
  int ranking = 0;
  for (const auto& [uids, score] : ranked) {
    // The lookup result is dereferenced at once, so every uids in the stored lists must name a
    // participant.
    json element = withoutTimes(*competition.participant(uids));
    element["ranking"] = ++ranking;
    element["score"] = score;
    bracket.addContests(element, uids, competition.stages.size());
    element["is_jin"] = bracket.at(uids, 0) != nullptr;
    list.push_back(element);
  }
  return json{{"list", list}};
}

json matchData(const Competition& competition, const LiveView& live) {
  const Bracket bracket(competition, live);
  const size_t stages = competition.stages.size();
  json data = json::object();
  json audition = json::array();
  int ranking = 0;
  for (const std::string& uids : competition.audition) {
    json element = withoutTimes(*competition.participant(uids));
    element["ranking"] = ++ranking;
    bracket.addContests(element, uids, stages);
    element["is_jin"] = bracket.at(uids, 0) != nullptr;
    audition.push_back(element);
  }
  data["audition"] = audition;
  // Stages are listed heat by heat, as the heats are run, not by slot.
  for (size_t s = stages; s-- > 0;) {
    const Stage& stage = competition.stages[s];
    json list = json::array();
    for (size_t h = 0; h < stage.heats.size(); ++h) {
      if (!live.shows(competition, s, h)) continue;
      for (const StageSlot& slot : stage.heats[h]) {
        json element = withoutTimes(*competition.participant(slot.uids));
        element["contest"] = slot.contest;
        bracket.addContests(element, slot.uids, stages);
        // Here the flag looks one stage ahead: an entry of stage 0 is true if the participant has
        // a visible slot in stage 1. The last stage has no next one, so the flag is not set there.
        if (s + 1 < stages) element["is_jin"] = bracket.at(slot.uids, s + 1) != nullptr;
        list.push_back(element);
      }
    }
    // Set even when no heat is visible, so the stage's key holds an empty list instead of being
    // absent.
    data[stage.key] = list;
  }
  return data;
}

}  // namespace standin
