#pragma once

#include "app/pages/parts/matchParts/match_face.h"

/// A face of a match row: a black card with the avatar, the nickname and the ID, and beside it
/// either the lane tab or, on the slot columns, a triangle marker.
class MatchRowFace : public MatchFace {
 public:
  static constexpr double kWidth = 200;
  static constexpr double kHeight = 31;
  static constexpr double kNameWidth = 70;

  MatchRowFace(const app::ViewKit& kit, bool informative, QGraphicsItem* parent = nullptr);

  /// Beside the card: the lane tab in `color`.
  void setTab(QColor color);
  /// Beside the card: the triangle picture at `assetPath` in place of the tab.
  void setTriangle(const QString& assetPath);
  QColor tabColor() const { return tabColor_; }
  /// Where a nickname `textWidth` wide is drawn: centred in its box of kNameWidth when it stays
  /// clear of the ID, else in the narrower box that ends just before the ID, aligned right.
  static QRectF nicknameBox(double textWidth);
  const QString& trianglePicture() const { return triangle_; }

 protected:
  void paintFace(QPainter& p) override;
  QRectF avatarSquare() const override { return QRectF(0, 0, 30, 30); }

 private:
  QColor tabColor_ = Qt::transparent;
  QString triangle_;
};
