#pragma once

#include <QString>
#include <memory>

#include "app/pages/parts/staggered_fade_card.h"
#include "app/ui/view_kit.h"

class NetwordImg;
class RoundedAvatar;
class UserVo;

/// A participant card of the detail page: the "ADVANCE" badge for those who go on, the flight
/// figures (flight time in minutes, take-offs and landings, crashes), the avatar with the entry
/// picture, the nickname and the ID. It fades in after its place × 80 ms and fades out and in
/// again on UpdateGroupMatchEvent.
class BigUserRect : public StaggeredFadeCard {
  Q_OBJECT
 public:
  static constexpr double kWidth = 386;
  static constexpr double kHeight = 988;
  static constexpr QRgb kBadgeColor = 0xFF7D16D4;
  static inline const QString kAdvance = QStringLiteral("ADVANCE");
  static inline const QString kMinutes = QStringLiteral("MIN");
  static inline const QString kNobody = QStringLiteral("-");

  BigUserRect(const app::ViewKit& kit, int placeIndex, int stageCode,
              std::shared_ptr<UserVo> participant, QGraphicsItem* parent = nullptr);

  /// Whether `user` goes on to the next stage: on the first stage (code 0) when the first of its
  /// contests is set, on any other code when `isJin` is true; nobody never does.
  static bool advances(int stageCode, const UserVo* user);
  /// The three flight figures as shown: flight time, take-offs and landings, crashes (0 for
  /// nobody); only the flight time carries the minutes suffix.
  struct FlightFigure {
    QString icon;
    QString number;
    QString suffix;
  };
  static std::array<FlightFigure, 3> flightFigures(const UserVo* user);

  int stageCode() const { return stageCode_; }
  const std::shared_ptr<UserVo>& participant() const { return participant_; }
  /// Shows another participant (a refresh of the page).
  void setParticipant(std::shared_ptr<UserVo> participant);
  /// Where the badge lies in the card.
  static QRectF badgeRect();
  bool showsAdvance() const { return advances(stageCode_, participant_.get()); }
  QString nicknameText() const;
  QString idText() const;
  RoundedAvatar* avatar() const { return avatar_; }
  NetwordImg* entryPicture() const { return entryPicture_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void paintFlightRow(QPainter& p, double top) const;

  app::ViewKit kit_;
  int stageCode_;
  std::shared_ptr<UserVo> participant_;
  RoundedAvatar* avatar_;
  NetwordImg* entryPicture_ = nullptr;
};
