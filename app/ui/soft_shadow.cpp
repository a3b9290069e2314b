#include "app/ui/soft_shadow.h"

#include <QPainter>
#include <algorithm>

void paintSoftShadow(QPainter& painter, const QPainterPath& shape, QColor color, double blur,
                     QPointF offset) {
  if (color.alpha() == 0) return;
  painter.save();
  painter.translate(offset);
  painter.setRenderHint(QPainter::Antialiasing);
  const int steps = std::clamp(int(blur / 1.5), 1, 12);
  // Each ring adds an equal share of the alpha, so the inside reaches the full colour and the
  // outermost ring only its share.
  QColor layer = color;
  layer.setAlphaF(color.alphaF() / steps);
  painter.setBrush(Qt::NoBrush);
  for (int k = steps; k >= 1; --k) {
    const double width = 2.0 * blur * k / steps;
    painter.setPen(QPen(layer, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shape);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(shape);
  painter.restore();
}
