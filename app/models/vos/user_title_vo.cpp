/*
 * Builds the competition record from its "detail" object: the gate positions come first, from the
 * nested "type1", and may throw, then the descriptive texts are filled in.
 */
#include "app/models/vos/user_title_vo.h"

#include "app/json/format_error.h"
#include "app/json/json_fields.h"

std::shared_ptr<const UserTitleVo> UserTitleVo::fromJson(const QJsonObject& detail) {
  auto vo = std::make_shared<UserTitleVo>();
  const QJsonObject type1 = JsonFields::objectOrEmpty(detail, QStringLiteral("type1"));
  // An empty piece (two commas in a row, a trailing comma) is no number and fails like any other.
  const QString points = JsonFields::requiredText(type1, QStringLiteral("track_point"));
  // The text "0,0.25,0.5" gives three numbers in that order. Splitting an empty text yields one
  // empty piece, not none, so it does not pass as a track without gates.
  for (const QString& piece : points.split(u','))
    vo->trackPoints.push_back(JsonFields::realOf(QJsonValue(piece)));

  vo->name = JsonFields::textOrEmpty(detail, QStringLiteral("name"));
  vo->competitionTimeText =
      JsonFields::textOrEmpty(detail, QStringLiteral("competition_time_text"));
  vo->competitionAddress = JsonFields::textOrEmpty(detail, QStringLiteral("competition_address"));
  vo->image = JsonFields::textOrEmpty(JsonFields::objectOrEmpty(detail, QStringLiteral("type")),
                                      QStringLiteral("image"));
  vo->trackImage = JsonFields::textOrEmpty(type1, QStringLiteral("track_image"));
  vo->trackPath = JsonFields::textOrEmpty(type1, QStringLiteral("track_path"));
  return vo;
}
