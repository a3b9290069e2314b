#pragma once

#include <nlohmann/json.hpp>

#include "fixture_store.h"
#include "live_state.h"

namespace standin {

/// "data" of "/competitionDetail": {"detail": {...}}.
nlohmann::json detailData(const Competition& competition);
/// "data" of "/competitionUserAll": {"list": [participant, …]} with "score1"/"score2".
nlohmann::json userAllData(const Competition& competition, const LiveView& live);
/// "data" of "/competitionUserTop": {"list": [...]} with "ranking" and "score", best time first.
nlohmann::json userTopData(const Competition& competition, const LiveView& live);
/// "data" of "/competitionGetMatch": "audition" with "ranking", and the stages "sss" … "c" whose
/// elements carry "contest"; a stage's heats appear as live mode shows them.
nlohmann::json matchData(const Competition& competition, const LiveView& live);

}  // namespace standin
