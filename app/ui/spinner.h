#pragma once

#include <QColor>
#include <QGraphicsObject>

#include "engine/core/scope.h"

/// A circular progress indicator: an arc that turns and breathes while it is shown. It ticks
/// only while visible in a scene, so a spinner on a covered screen costs nothing.
class Spinner : public QGraphicsObject {
 public:
  static constexpr engine::Millis kFrame{33};

  Spinner(engine::Scheduler& scheduler, double diameter, QColor color, double strokeWidth = 4,
          QGraphicsItem* parent = nullptr);

  /// Start angle (degrees) and sweep (degrees) of the arc at scheduler time `now`.
  static std::pair<double, double> arcAt(engine::Millis now);
  bool ticking() const { return tick_.active(); }

  QRectF boundingRect() const override { return QRectF(0, 0, diameter_, diameter_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
  void syncTicking();

  double diameter_;
  QColor color_;
  double strokeWidth_;
  engine::Scope scope_;
  engine::Handle tick_;
};
