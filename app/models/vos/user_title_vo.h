#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>
#include <vector>

/// The competition now open, built from the "detail" object of the detail answer. Held as a
/// pointer to const: immutable once built.
class UserTitleVo {
 public:
  /// Builds the record from "detail". Throws FormatError when "type1" → "track_point" is not a
  /// text of real numbers separated by ",". Text fields that are absent become empty strings.
  static std::shared_ptr<const UserTitleVo> fromJson(const QJsonObject& detail);

  QString name;
  QString competitionTimeText;
  QString competitionAddress;
  /// Address of the title image.
  QString image;
  /// Address of the track picture.
  QString trackImage;
  /// The track as SVG path data.
  QString trackPath;
  /// Fractions along the track path where the gates stand, in order.
  std::vector<double> trackPoints;
};
