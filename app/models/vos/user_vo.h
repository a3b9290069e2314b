#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

/// One participant. The lists of DataModel own their records and share them with the views by
/// pointer; views write only the lane fields (`channelNum`, `channelColor`) and the camera page's
/// run-time fields (`lapNum`, `raceTime`, `camIndex`). Two records stand for the same participant
/// when their nicknames are equal.
class UserVo {
 public:
  /// Builds a record from the fields every participant object shares: "nickname", "avatar",
  /// "uids", "contest1"…"contest6", "is_jin", "entryCompetitionCurrent" → "pic" and "userFlight".
  /// Ranking and scores stay empty. Throws FormatError when a required field cannot be read.
  /// The caller skips objects without "uids" first (see hasUids). `defaultPic` is the picture of a
  /// participant without a current entry (the service's default picture).
  static std::shared_ptr<UserVo> fromJson(const QJsonObject& json, const QString& defaultPic);
  /// False when "uids" is absent or null: such an object makes no record.
  static bool hasUids(const QJsonObject& json);

  /// Place in the top list, or slot in a stage list; empty in the all-participants list.
  std::optional<int> ranking;
  QString nickname;
  /// Address of the avatar image.
  QString headerUrl;
  /// Text form of "uids"; stored, never compared.
  QString uids;
  std::optional<double> score1;
  std::optional<double> score2;
  /// "contest1" … "contest6"; empty where the key is absent or null.
  std::array<std::optional<QString>, 6> contests;
  /// The participant has advanced.
  std::optional<bool> isJin;

  /// Laps completed in the running race (camera page).
  int lapNum = 0;
  /// Completed laps plus the travelled fraction of the current lap (camera page).
  double raceTime = 0;
  /// Position among the camera page's tiles.
  int camIndex = 0;
  /// Video channel number of the participant's lane.
  int channelNum = 0;
  std::optional<QColor> channelColor;

  /// Picture of the current entry: the default picture when the answer has no current entry, the
  /// empty string when the entry has no picture.
  QString pic;
  int flightTime = 0;
  int flightCount = 0;
  int blowCount = 0;
};
