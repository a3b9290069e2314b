#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

/// Paints a camera picture zoomed 1.35 times about the centre of its area: the whole picture goes
/// into the area enlarged about its centre, and the caller's clip cuts what falls outside (with a
/// 16:9 camera, the black bands of the 4:3 frame).
class FramePainter {
 public:
  static constexpr double kZoom = 1.35;

  explicit FramePainter(const QImage& picture) : picture_(picture) {}

  /// Where the picture lands for an area of `size` at the origin.
  static QRectF destination(QSizeF size);
  void paint(QPainter& painter, QSizeF size) const;

 private:
  const QImage& picture_;
};
