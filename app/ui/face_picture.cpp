#include "app/ui/face_picture.h"

#include <QLineF>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

/// Whether `t` moves the plane in perspective (a turned card) rather than only scaling it.
bool inPerspective(const QTransform& t) {
  return t.m13() != 0 || t.m23() != 0;
}

/// `t` with its perspective divide folded in (m33 = 1); `t` must not be in perspective.
QTransform normalised(const QTransform& t) {
  const double w = t.m33();
  return QTransform(t.m11() / w, t.m12() / w, t.m21() / w, t.m22() / w, t.m31() / w, t.m32() / w);
}

}  // namespace

double FacePicture::deviceScale(const QTransform& t, QPointF centre) {
  const QPointF at = t.map(centre);
  const double sx = QLineF(at, t.map(centre + QPointF(1, 0))).length();
  const double sy = QLineF(at, t.map(centre + QPointF(0, 1))).length();
  const double s = std::max(sx, sy);
  return std::isfinite(s) && s > 0 ? std::clamp(s, 0.125, 8.0) : 1.0;
}

void FacePicture::draw(QPainter& painter, QSizeF size, const PaintFn& paintFace, double restScale) {
  if (size.isEmpty()) return;
  const QTransform t = painter.worldTransform();
  const bool turned = inPerspective(t);
  const double scale = restScale > 0 ? std::clamp(restScale, 0.125, 8.0)
                                     : deviceScale(t, QPointF(size.width() / 2, size.height() / 2));
  // At rest the picture is painted at the exact scale it lands at; mid-turn the scale follows
  // the angle and the picture keeps the one it had.
  if (dirty_ || scale_ == 0 || (!turned && std::abs(scale - scale_) > 1e-6 * scale_))
    paint(size, scale, paintFace);
  if (image_.isNull()) return;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (!turned && blitsExactly(normalised(t))) {
    // Pixel for pixel: placed on the nearest whole pixel, no filtering.
    const QPointF topLeft = normalised(t).map(pictureRect().topLeft());
    painter.setWorldTransform(QTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), image_);
  } else if (t.m13() != 0 && t.m23() != 0) {
    // Turned about both axes at once: the raster engine's perspective path, slow but exact.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), image_);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawStrips(painter, t);
  }
  painter.restore();
}

bool FacePicture::blitsExactly(const QTransform& t) const {
  return t.m12() == 0 && t.m21() == 0 && std::abs(t.m11() - scale_) <= 1e-6 * scale_ &&
         std::abs(t.m22() - scale_) <= 1e-6 * scale_;
}

QRectF FacePicture::pictureRect() const {
  const double margin = kMargin / scale_;
  return QRectF(-margin, -margin, image_.width() / scale_, image_.height() / scale_);
}

void FacePicture::drawStrips(QPainter& painter, const QTransform& t) const {
  // Under a turn about the horizontal axis each line of the picture stays a straight horizontal
  // line on screen, only scaled; so the picture is drawn as horizontal strips, each under the
  // plain scale that fits it, which the raster engine draws many times faster than a
  // perspective. A turn about the vertical axis is the same with columns.
  const bool rows = t.m13() == 0;
  const QRectF whole = pictureRect();
  const double start = rows ? whole.top() : whole.left();
  const double length = rows ? whole.height() : whole.width();
  const double side = rows ? whole.left() : whole.top();
  const double across = rows ? whole.width() : whole.height();
  const auto at = [&](double along, double acrossAt) {
    return t.map(rows ? QPointF(acrossAt, along) : QPointF(along, acrossAt));
  };
  const auto screenAcross = [&](double along) {
    return QLineF(at(along, side), at(along, side + across)).length();
  };
  const double mid = side + across / 2;
  // Each strip takes the scale of its middle and maps its length linearly between its true
  // ends. One strip per two pixels by which the first and the last line differ keeps the slanted
  // edges within half a pixel of the true perspective; the bow of the perspective along the
  // length, which shrinks with the square of the strip's length, is held under half a pixel too.
  const double spread = std::abs(screenAcross(start) - screenAcross(start + length));
  const QPointF first = at(start, mid), last = at(start + length, mid);
  const double bow = QLineF(at(start + length / 2, mid), (first + last) / 2).length();
  const double screenLength = QLineF(first, last).length();
  const int needed = int(std::ceil(std::max(spread / 2, std::sqrt(2 * bow))));
  const int strips = std::clamp(needed, 1, int(screenLength) + 1);

  for (int k = 0; k < strips; ++k) {
    const double a = start + length * k / strips;
    const double b = start + length * (k + 1) / strips;
    // The strip's ends land exactly where the perspective puts them, so neighbours meet.
    const QPointF endA = at(a, mid), endB = at(b, mid);
    const QPointF alongUnit = (endB - endA) / (b - a);
    const QPointF acrossUnit = (at((a + b) / 2, side + across) - at((a + b) / 2, side)) / across;
    const QPointF u = rows ? acrossUnit : alongUnit;  // where the item's x unit goes
    const QPointF v = rows ? alongUnit : acrossUnit;  // where the item's y unit goes
    const QPointF centre = rows ? QPointF(mid, (a + b) / 2) : QPointF((a + b) / 2, mid);
    const QPointF d = (endA + endB) / 2 - centre.x() * u - centre.y() * v;
    painter.setWorldTransform(QTransform(u.x(), u.y(), v.x(), v.y(), d.x(), d.y()));
    const QRectF target = rows ? QRectF(whole.left(), a, whole.width(), b - a)
                               : QRectF(a, whole.top(), b - a, whole.height());
    const QRectF source((target.topLeft() - whole.topLeft()) * scale_, target.size() * scale_);
    painter.drawImage(target, image_, source);
  }
}

void FacePicture::paint(QSizeF size, double scale, const PaintFn& paintFace) {
  const QSize pixels(int(std::ceil(size.width() * scale)) + 2 * kMargin,
                     int(std::ceil(size.height() * scale)) + 2 * kMargin);
  if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  QPainter p(&image_);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
  p.translate(kMargin, kMargin);
  p.scale(scale, scale);
  paintFace(p);
  p.end();
  scale_ = scale;
  dirty_ = false;
}
