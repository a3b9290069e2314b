#pragma once

#include <QString>
#include <memory>

#include "app/models/channel_type.h"
#include "app/pages/parts/staggered_fade_card.h"
#include "app/ui/view_kit.h"

class RoundedAvatar;
class UserVo;

/// A podium card of the SS stage: a coloured tab, the avatar, the nickname and the ID of the
/// participant at position `placeIndex` of the SS list, taken once when the card opens. The
/// participant is given the yellow lane on odd places and the blue lane on even ones; the tab of
/// an even place is a lighter blue than the lane colour.
class SmallTopOne : public StaggeredFadeCard {
  Q_OBJECT
 public:
  static constexpr double kWidth = 350;
  static constexpr double kHeight = 120;
  static constexpr QRgb kYellowTab = 0xFFFEA207;
  static constexpr QRgb kBlueTab = 0xFF2196F3;

  SmallTopOne(const app::ViewKit& kit, int placeIndex, QGraphicsItem* parent = nullptr);

  /// The lane of a place: yellow for odd places, blue otherwise.
  static ChannelType laneForPlace(int placeIndex);
  static QColor tabColorFor(int placeIndex);
  const std::shared_ptr<UserVo>& shownUser() const { return user_; }
  QString nicknameText() const;
  QString idText() const;
  RoundedAvatar* avatar() const { return avatar_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  std::shared_ptr<UserVo> user_;
  RoundedAvatar* avatar_;
};
