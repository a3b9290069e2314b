#include "asset_generator/shadows.h"

#include <cmath>

#include "asset_generator/paint_kit.h"

void withGlow(QPainter& painter, const QSizeF& design, const QColor& color, double blurUnits,
              const QPointF& offset, const std::function<void(QPainter&)>& content) {
  // Render the content on its own layer at the painter's resolution, then lay its blurred,
  // tinted copy first and the content over it.
  const QTransform device = painter.worldTransform();
  const double k = std::hypot(device.m11(), device.m12());
  const int w = static_cast<int>(std::ceil(design.width() * k));
  const int h = static_cast<int>(std::ceil(design.height() * k));
  QImage layer = paint_kit::transparentCanvas(w, h);
  {
    QPainter q(&layer);
    paint_kit::prepare(q);
    q.scale(k, k);
    content(q);
  }
  const QImage glow = paint_kit::glowOf(layer, color, static_cast<int>(std::lround(blurUnits * k)));
  painter.save();
  painter.resetTransform();
  painter.setTransform(device);
  painter.scale(1 / k, 1 / k);
  painter.drawImage(QPointF(offset.x() * k, offset.y() * k), glow);
  painter.drawImage(QPointF(0, 0), layer);
  painter.restore();
}
