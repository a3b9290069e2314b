/*
 * Fits a picture to a rectangle by comparing aspects: covering crops the source, containing sizes
 * the destination, and the draw functions hand the result to QPainter.
 */
#include "app/ui/cover_image.h"

#include <QPainter>

QRectF coverSourceRect(QSizeF imageSize, QSizeF target) {
  // An empty size would divide by zero below, so the whole image is returned uncropped.
  if (imageSize.isEmpty() || target.isEmpty()) return QRectF(QPointF(0, 0), imageSize);
  const double imageAspect = imageSize.width() / imageSize.height();
  const double targetAspect = target.width() / target.height();
  if (imageAspect > targetAspect) {
    // Image too wide: 200x100 on a 50x50 target keeps w = 100, starting at x = 50.
    const double w = imageSize.height() * targetAspect;
    return QRectF((imageSize.width() - w) / 2, 0, w, imageSize.height());
  }
  // Image too tall: 100x200 on that target keeps h = 100 from y = 50.
  const double h = imageSize.width() / targetAspect;
  return QRectF(0, (imageSize.height() - h) / 2, imageSize.width(), h);
}

QRectF containRect(QSizeF imageSize, const QRectF& target) {
  if (imageSize.isEmpty() || target.isEmpty()) return QRectF(target.center(), QSizeF(0, 0));
  const QSizeF fitted = imageSize.scaled(target.size(), Qt::KeepAspectRatio);
  return QRectF(target.center().x() - fitted.width() / 2, target.center().y() - fitted.height() / 2,
                fitted.width(), fitted.height());
}

void drawImageCover(QPainter& painter, const QImage& image, const QRectF& target) {
  if (image.isNull()) return;
  painter.drawImage(target, image, coverSourceRect(image.size(), target.size()));
}

void drawImageContain(QPainter& painter, const QImage& image, const QRectF& target) {
  if (image.isNull()) return;
  painter.drawImage(containRect(image.size(), target), image);
}
