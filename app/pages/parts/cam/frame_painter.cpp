/*
 * Scales an area about its centre and stretches the whole picture over it.
 */
#include "app/pages/parts/cam/frame_painter.h"

QRectF FramePainter::destination(QSizeF size) {
  const double w = size.width(), h = size.height();
  // An area of 560 × 420 gives 756 × 567 at (-98, -73.5).
  return QRectF((w - kZoom * w) / 2, (h - kZoom * h) / 2, kZoom * w, kZoom * h);
}

void FramePainter::paint(QPainter& painter, QSizeF size) const {
  if (picture_.isNull()) return;
  painter.drawImage(destination(size), picture_, QRectF(picture_.rect()));
}
