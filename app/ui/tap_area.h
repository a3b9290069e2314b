#pragma once

#include <QGraphicsObject>
#include <functional>

/// A rectangle that draws nothing and reports a tap: a press inside it followed by a release
/// inside it.
class TapArea : public QGraphicsObject {
 public:
  TapArea(QSizeF size, std::function<void()> onTap, QGraphicsItem* parent = nullptr);

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  QSizeF size_;
  std::function<void()> onTap_;
};
