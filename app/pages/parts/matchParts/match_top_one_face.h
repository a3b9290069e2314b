#pragma once

#include "app/pages/parts/matchParts/match_face.h"

/// A face of a card of the final: the place's trophy, a coloured bar behind the avatar square,
/// then the nickname and the ID. Place 0 is drawn larger than places 1 and 2.
class MatchTopOneFace : public MatchFace {
 public:
  static constexpr double kWidth = 80;

  MatchTopOneFace(const app::ViewKit& kit, int place, bool informative, QColor barColor,
                  QGraphicsItem* parent = nullptr);
  /// Face height: 175 for place 0, 145 otherwise.
  static double heightFor(int place) { return place == 0 ? 175 : 145; }
  /// The trophy picture of a place: "assets/images/top1_icon.png" … "top3_icon.png".
  static QString trophyFor(int place);
  QColor barColor() const { return barColor_; }

 protected:
  void paintFace(QPainter& p) override;
  QRectF avatarSquare() const override;

 private:
  /// Top of the bar, below the trophy and its gap.
  double stackTop() const;

  int place_;
  QColor barColor_;
};
