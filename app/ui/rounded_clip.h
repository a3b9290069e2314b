#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>

/// A rounded rectangle that clips whatever is put in it — an avatar's picture item, a spinner —
/// to its shape, optionally over a ground colour (the grey of an empty avatar square). Without a
/// ground it draws nothing itself.
class RoundedClip : public QGraphicsItem {
 public:
  RoundedClip(QSizeF size, double radius, QGraphicsItem* parent = nullptr);

  /// Paints `colour` under the children, in the rounded shape.
  void setGround(QColor colour);
  QSizeF size() const { return size_; }
  double radius() const { return radius_; }

  /// The rounded rectangle `box` with corners of `radius`.
  static QPainterPath path(const QRectF& box, double radius);

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  QPainterPath shape() const override { return path(boundingRect(), radius_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QSizeF size_;
  double radius_;
  QColor ground_;
};

/// The painter form, for views that paint an avatar into their own picture: runs `draw` with
/// the painter clipped to the rounded rectangle `box` (corners of `radius`), and gives the
/// painter back as it was.
template <class Draw>
void drawClippedRounded(QPainter& painter, const QRectF& box, double radius, Draw&& draw) {
  painter.save();
  painter.setClipPath(RoundedClip::path(box, radius), Qt::IntersectClip);
  draw(painter);
  painter.restore();
}
