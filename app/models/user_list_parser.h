#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <vector>

class UserVo;

/// Builds participant lists from the arrays of service answers. Objects without "uids" make no
/// record. Each function reads the whole array or throws FormatError: a half-built list never
/// leaves it.
class UserListParser {
 public:
  using UserList = std::vector<std::shared_ptr<UserVo>>;

  /// All participants: shared fields plus "score1" and "score2" (both required real numbers).
  static UserList allUsers(const QJsonArray& list);
  /// Top ranking: shared fields plus "ranking" (integer or null) and "score" into `score1`.
  static UserList topUsers(const QJsonArray& list);
  /// First stage: shared fields plus the required integer "ranking"; no scores.
  static UserList audition(const QJsonArray& list);
  /// A bracket stage: the slot is the "contest" text less its first `letters` characters, read as
  /// a decimal integer; the list comes back sorted by ascending slot (equal slots keep their
  /// order).
  static UserList stage(const QJsonArray& list, int letters);

  /// The slot number of a stage element; throws FormatError when it cannot be read.
  static int slotOf(const QJsonObject& element, int letters);

 private:
  static QJsonObject elementAt(const QJsonArray& list, qsizetype index);
};
