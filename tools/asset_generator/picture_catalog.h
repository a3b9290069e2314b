#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

/// One generated picture: where it goes, how big the screens draw it and how to paint it.
struct PictureSpec {
  /// Path relative to the assets folder, e.g. "images/bg01.jpg".
  QString path;
  /// Size in design units; the painter draws in these units.
  QSizeF design;
  /// Pixels per design unit in the written file.
  double scale = 2;
  std::function<void(QPainter&, const QSizeF&)> paint;
  /// Grain (± levels) added after painting, to keep smooth gradients from banding.
  int grain = 0;

  QSize pixels() const;
};

/// Every picture the screens name, in a stable order.
std::vector<PictureSpec> pictureCatalog();

/// Paints `item` onto a transparent canvas of its pixel size.
QImage renderPicture(const PictureSpec& item);

/// Writes `image` as JPEG (opaque, quality 92) or PNG by the file's suffix.
bool writePicture(const QImage& image, const QString& file, QString* error);
