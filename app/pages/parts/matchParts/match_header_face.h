#pragma once

#include "app/pages/parts/matchParts/match_face.h"

/// A face of an upright match card (S and SS stages): a lane-coloured bar behind the avatar
/// square, then the nickname and the ID.
class MatchHeaderFace : public MatchFace {
 public:
  static constexpr double kWidth = 77;
  static constexpr double kHeight = 80;

  MatchHeaderFace(const app::ViewKit& kit, bool informative, QColor barColor,
                  QGraphicsItem* parent = nullptr);
  QColor barColor() const { return barColor_; }

 protected:
  void paintFace(QPainter& p) override;
  QRectF avatarSquare() const override;

 private:
  QColor barColor_;
};
