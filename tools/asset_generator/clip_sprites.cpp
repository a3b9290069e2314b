/*
 * Renders the lockup and backdrop images that clips reuse from frame to frame, and supplies the
 * time-to-progress mapping and easing curves, which take progress() output in 0..1.
 */
#include "asset_generator/clip_sprites.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "asset_generator/backgrounds.h"
#include "asset_generator/brand_marks.h"
#include "asset_generator/paint_kit.h"

namespace clip_sprites {

QImage lockup(double markPx, QRectF* markRect) {
  QImage canvas =
      paint_kit::transparentCanvas(static_cast<int>(markPx * 5), static_cast<int>(markPx * 1.3));
  const QRectF box(markPx * 0.1, markPx * 0.15, markPx * 4.8, markPx);
  QRectF ink;
  {
    QPainter p(&canvas);
    paint_kit::prepare(p);
    ink = brand_marks::drawLockup(p, box);
  }
  const double margin = markPx * 0.06;
  const QRect crop =
      ink.adjusted(-margin, -margin, margin, margin).toAlignedRect().intersected(canvas.rect());
  // Takes the mark to be the `markPx` square at the box's left end and moves it into cropped
  // coordinates. A box at (10, 15) with a crop at (4, 9) gives (6, 6).
  if (markRect) *markRect = QRectF(box.topLeft() - crop.topLeft(), QSizeF(markPx, markPx));
  return canvas.copy(crop);
}

QImage stage(int width, int height, uint32_t seed) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  paint_kit::prepare(p);
  paintBroadcastStage(p, QSizeF(width, height), seed);
  return image;
}

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

double progress(double t, double from, double to) {
  // `from` and `to` must differ, or this divides by zero.
  return clamp01((t - from) / (to - from));
}

double easeOutCubic(double x) {
  return 1 - std::pow(1 - x, 3);
}

double easeInCubic(double x) {
  return x * x * x;
}

double easeInOutCubic(double x) {
  return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

double easeOutBack(double x) {
  // Overshoots to about 1.1 near x = 0.58 before returning to 1.
  const double c1 = 1.70158, c3 = c1 + 1;
  return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
}

}  // namespace clip_sprites
