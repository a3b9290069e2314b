#pragma once

#include <QString>
#include <memory>

#include "app/models/data_model.h"

/// How the cells of the group-match board find the participant of their place in the stage
/// lists. Plain rules, apart from the cells, so they are tested without a scene.
class MatchLookup {
 public:
  /// The record of `list` whose `ranking` is `ranking`; when several hold it, the later one.
  /// Null when none does.
  static std::shared_ptr<UserVo> byRanking(const DataModel::UserList& list, int ranking);
  /// The record at `position`, or null when the list is shorter (or `position` is negative).
  static std::shared_ptr<UserVo> atPosition(const DataModel::UserList& list, int position);
  /// The stage list of a row's letter: "A", "B" or "C"; null for any other name.
  static const DataModel::UserList* rowList(const QString& groupName);
  /// The stage list of a header's name: "S" or "SS"; null for any other name.
  static const DataModel::UserList* headerList(const QString& groupName);
};
