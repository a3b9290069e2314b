/*
 * Turns arrays of participant objects into lists of `UserVo`. Each list function walks its array
 * in order, takes every element through elementAt, passes over objects without "uids" and adds the
 * ranking or scores its own list carries. The list stays local until the end, so an exception on
 * the way leaves the caller with nothing half-filled. Only stage changes the order of the array.
 */
#include "app/models/user_list_parser.h"

#include <algorithm>

#include "app/json/decimal_int.h"
#include "app/json/format_error.h"
#include "app/json/json_fields.h"
#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/state/app_context.h"

namespace {
// The picture of a participant without a current entry.
QString defaultPicture() {
  return app::AppContext::current().settings().defaultPictureUrl();
}
}  // namespace

// A value that is no object, null included, fails the whole list, while an object without "uids"
// is merely skipped by the callers.
QJsonObject UserListParser::elementAt(const QJsonArray& list, qsizetype index) {
  const QJsonValue v = list.at(index);
  if (!v.isObject())
    throw FormatError(
        QStringLiteral("Not an object: element %1 is %2").arg(index).arg(JsonFields::textOf(v)));
  return v.toObject();
}

UserListParser::UserList UserListParser::allUsers(const QJsonArray& list) {
  UserList out;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject e = elementAt(list, i);
    if (!UserVo::hasUids(e)) continue;
    auto vo = UserVo::fromJson(e, defaultPicture());
    vo->score1 = JsonFields::realOf(e.value(QStringLiteral("score1")));
    vo->score2 = JsonFields::realOf(e.value(QStringLiteral("score2")));
    out.push_back(std::move(vo));
  }
  return out;
}

UserListParser::UserList UserListParser::topUsers(const QJsonArray& list) {
  UserList out;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject e = elementAt(list, i);
    if (!UserVo::hasUids(e)) continue;
    auto vo = UserVo::fromJson(e, defaultPicture());
    vo->ranking = JsonFields::optionalInt(e, QStringLiteral("ranking"));
    // The single "score" lands in `score1`; `score2` is not set here.
    vo->score1 = JsonFields::realOf(e.value(QStringLiteral("score")));
    out.push_back(std::move(vo));
  }
  return out;
}

UserListParser::UserList UserListParser::audition(const QJsonArray& list) {
  UserList out;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject e = elementAt(list, i);
    if (!UserVo::hasUids(e)) continue;
    out.push_back(
        DataModel::getUserVoForTimeNull(JsonFields::requiredInt(e, QStringLiteral("ranking")), e));
  }
  return out;
}

// With `letters` 1 the text "A12" gives 12. "A" alone has nothing after the prefix and throws, as
// does a remainder that parseDecimalInt turns down.
int UserListParser::slotOf(const QJsonObject& element, int letters) {
  const QJsonValue contest = element.value(QStringLiteral("contest"));
  if (contest.isNull() || contest.isUndefined())
    throw FormatError(QStringLiteral("Invalid slot: \"contest\" is absent"));
  const QString text = JsonFields::textOf(contest);
  const auto slot =
      text.size() > letters ? parseDecimalInt(text.mid(letters)) : std::optional<int>();
  if (!slot) throw FormatError("Invalid slot: \"contest\" is " + text);
  return *slot;
}

UserListParser::UserList UserListParser::stage(const QJsonArray& list, int letters) {
  UserList out;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject e = elementAt(list, i);
    if (!UserVo::hasUids(e)) continue;
    out.push_back(DataModel::getUserVoForTimeNull(slotOf(e, letters), e));
  }
  // The comparison dereferences `ranking`, so each record must have one by now. Slots 2, 1, 2 come
  // back as 1, 2, 2, the two 2s in array order.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return *a->ranking < *b->ranking; });
  return out;
}
