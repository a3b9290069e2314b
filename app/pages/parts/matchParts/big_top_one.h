#pragma once

#include <QString>
#include <memory>

#include "app/pages/parts/staggered_fade_card.h"
#include "app/ui/view_kit.h"

class RoundedAvatar;
class UserVo;

/// A podium card of the final: the trophy of place `placeIndex` (0 … 2) over the avatar, the
/// nickname and the ID of the participant at that position of the SSS list, taken once when the
/// card opens. It zooms about the point halfway across and 80 % of the way down.
class BigTopOne : public StaggeredFadeCard {
  Q_OBJECT
 public:
  static constexpr double kWidth = 312;

  /// The measures of a place: avatar square, its top, the trophy and the space below the avatar.
  struct Measures {
    QSizeF avatar;
    double avatarTop;
    QString trophy;
    double trophyWidth;
    double trophyShift;
    double spaceBelow;
  };
  static Measures measuresFor(int placeIndex);

  BigTopOne(const app::ViewKit& kit, int placeIndex, QGraphicsItem* parent = nullptr);

  const std::shared_ptr<UserVo>& shownUser() const { return user_; }
  QString nicknameText() const;
  QString idText() const;
  RoundedAvatar* avatar() const { return avatar_; }
  double height() const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  double boxHeight() const;

  Measures measures_;
  std::shared_ptr<UserVo> user_;
  RoundedAvatar* avatar_;
};
