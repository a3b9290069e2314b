/*
 * Reads the fields that participant objects share into a new `UserVo`. Callers ask hasUids first
 * and then call fromJson, which needs a nickname and an avatar but accepts objects without
 * contests, flag, current entry or flight data. For these optional parts an absent key and a JSON
 * null count alike.
 */
#include "app/models/vos/user_vo.h"

#include "app/json/format_error.h"
#include "app/json/json_fields.h"

namespace {

// Null and absent give no value instead of a text, so "not in this contest" stays distinct from
// whatever text the answer holds.
std::optional<QString> contestText(const QJsonValue& value) {
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  return JsonFields::textOf(value);
}

// Takes true and false as they are and numbers by value: 0 is false, 1 or 2 is true. A text such
// as "1" throws.
std::optional<bool> jinFlag(const QJsonValue& value) {
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble() != 0;
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  throw FormatError("Not a flag: \"is_jin\" is " + JsonFields::textOf(value));
}

}  // namespace

bool UserVo::hasUids(const QJsonObject& json) {
  const QJsonValue uids = json.value(QStringLiteral("uids"));
  return !uids.isNull() && !uids.isUndefined();
}

std::shared_ptr<UserVo> UserVo::fromJson(const QJsonObject& json, const QString& defaultPic) {
  auto vo = std::make_shared<UserVo>();
  vo->nickname = JsonFields::requiredText(json, QStringLiteral("nickname"));
  vo->headerUrl = JsonFields::requiredText(json, QStringLiteral("avatar"));
  vo->uids = JsonFields::textOf(json.value(QStringLiteral("uids")));
  // Keys count from 1 and the array from 0: "contest1" goes to index 0, "contest6" to index 5.
  for (int i = 0; i < 6; ++i)
    vo->contests[size_t(i)] = contestText(json.value(QStringLiteral("contest%1").arg(i + 1)));
  vo->isJin = jinFlag(json.value(QStringLiteral("is_jin")));

  const QJsonValue entry = json.value(QStringLiteral("entryCompetitionCurrent"));
  if (entry.isNull() || entry.isUndefined()) {
    vo->pic = defaultPic;
  } else {
    const QJsonObject current =
        JsonFields::objectOrEmpty(json, QStringLiteral("entryCompetitionCurrent"));
    vo->pic = JsonFields::textOrEmpty(current, QStringLiteral("pic"));
  }

  const QJsonValue flightValue = json.value(QStringLiteral("userFlight"));
  // Without flight data the three counters keep their initial 0.
  if (!flightValue.isNull() && !flightValue.isUndefined()) {
    const QJsonObject flight = JsonFields::objectOrEmpty(json, QStringLiteral("userFlight"));
    vo->flightTime = JsonFields::intFromText(flight.value(QStringLiteral("flightTime")));
    vo->flightCount = JsonFields::intFromText(flight.value(QStringLiteral("flightCount")));
    vo->blowCount = JsonFields::intFromText(flight.value(QStringLiteral("blowCount")));
  }
  return vo;
}
