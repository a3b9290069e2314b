#pragma once

#include <QString>
#include <optional>

namespace engine {
class Scope;
}

/// How a competition code ends, typed on the entry page or read from a scanned card: the code
/// must be a whole number; the competition's lists are fetched and the boards open once it has
/// participants.
namespace CompetitionEntry {

inline const QString kBadCode = QStringLiteral("比赛编码格式不正确");

/// The competition number written in `code` (a whole decimal number, see parseDecimalInt);
/// nothing, after telling the operator that the code's format is wrong, when it holds none.
std::optional<int> readCode(const QString& code);
/// Fetches competition `competitionId`'s lists and ends the entry with finish(). An answer
/// after `scope` closed does nothing.
void open(engine::Scope& scope, int competitionId, const QString& noParticipants);
/// The end of the fetch: with participants the boards open ("/main"); without, the operator
/// reads `noParticipants` and stays.
void finish(bool ok, const QString& noParticipants);

}  // namespace CompetitionEntry
