/*
 * Takes a competition code from text to open boards: readCode() parses it, open() starts the
 * fetch, and finish() runs as the fetch's callback.
 */
#include "app/pages/parts/competition_entry.h"

#include "app/json/decimal_int.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/untils/my_consts.h"
#include "engine/core/scope.h"

namespace CompetitionEntry {

std::optional<int> readCode(const QString& code) {
  auto number = parseDecimalInt(code);
  if (!number) MyConsts::showOkToast(kBadCode);
  return number;
}

void open(engine::Scope& scope, int competitionId, const QString& noParticipants) {
  // The message is captured by copy, since the caller's string may be gone when the answer comes.
  DataModel::openCompetition(
      competitionId, scope.guard([noParticipants](bool ok) { finish(ok, noParticipants); }));
}

void finish(bool ok, const QString& noParticipants) {
  if (ok) {
    RouterManager::toNamed(QStringLiteral("/main"));
    return;
  }
  MyConsts::showOkToast(noParticipants);
}

}  // namespace CompetitionEntry
