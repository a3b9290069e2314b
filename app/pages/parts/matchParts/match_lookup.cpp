/*
 * Finds a participant in a stage list by the ranking stored in the record or by position, and maps
 * a stage name to its list.
 */
#include "app/pages/parts/matchParts/match_lookup.h"

std::shared_ptr<UserVo> MatchLookup::byRanking(const DataModel::UserList& list, int ranking) {
  std::shared_ptr<UserVo> found;
  // There is no early exit: of two records with ranking 3, the second replaces the first. Null
  // entries are skipped.
  for (const auto& user : list)
    if (user && user->ranking == ranking) found = user;
  return found;
}

std::shared_ptr<UserVo> MatchLookup::atPosition(const DataModel::UserList& list, int position) {
  // The sign is tested before the cast to an unsigned type, where a negative position would become
  // a huge one.
  if (position < 0 || std::size_t(position) >= list.size()) return nullptr;
  return list[std::size_t(position)];
}

const DataModel::UserList* MatchLookup::rowList(const QString& groupName) {
  if (groupName == QLatin1String("A")) return &DataModel::finalTopUserslistA();
  if (groupName == QLatin1String("B")) return &DataModel::finalTopUserslistB();
  if (groupName == QLatin1String("C")) return &DataModel::finalTopUserslistC();
  return nullptr;
}

const DataModel::UserList* MatchLookup::headerList(const QString& groupName) {
  if (groupName == QLatin1String("S")) return &DataModel::finalTopUserslistS();
  if (groupName == QLatin1String("SS")) return &DataModel::finalTopUserslistSS();
  return nullptr;
}
