/*
 * Collects the picture specs, renders each in design units and writes it as JPEG or PNG. Rendering
 * sizes the canvas from the spec, lets the spec's own function paint, then adds grain; writing
 * picks the format from the file name.
 */
#include "asset_generator/picture_catalog.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <cmath>

#include "asset_generator/backgrounds.h"
#include "asset_generator/board_pictures.h"
#include "asset_generator/camera_pictures.h"
#include "asset_generator/entry_pictures.h"
#include "asset_generator/paint_kit.h"

QSize PictureSpec::pixels() const {
  // Rounds to whole pixels: 33.3 units at scale 2 become 67.
  return QSize(static_cast<int>(std::lround(design.width() * scale)),
               static_cast<int>(std::lround(design.height() * scale)));
}

std::vector<PictureSpec> pictureCatalog() {
  std::vector<PictureSpec> specs;
  addBackgrounds(specs);
  addEntryPictures(specs);
  addBoardPictures(specs);
  addCameraPictures(specs);
  return specs;
}

QImage renderPicture(const PictureSpec& item) {
  const QSize px = item.pixels();
  QImage image = paint_kit::transparentCanvas(px.width(), px.height());
  QPainter painter(&image);
  paint_kit::prepare(painter);
  // Uses the rounded size rather than `scale`, so the design area fills the canvas exactly: 67 /
  // 33.3 in that case.
  painter.scale(px.width() / item.design.width(), px.height() / item.design.height());
  item.paint(painter, item.design);
  // Painting must be finished before addGrain edits the pixels directly.
  painter.end();
  // Seeding from the path varies the grain between pictures; renaming a file therefore changes its
  // grain.
  paint_kit::addGrain(image, item.grain, static_cast<uint32_t>(qHash(item.path)));
  return image;
}

namespace {

// Stops at the first pixel that is not fully opaque. Expects 32-bit pixels.
bool fullyOpaque(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

}  // namespace

bool writePicture(const QImage& image, const QString& file, QString* error) {
  // The image writer does not create folders.
  QDir().mkpath(QFileInfo(file).absolutePath());
  const bool jpeg = file.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
  QImageWriter writer(file, jpeg ? "jpeg" : "png");
  if (jpeg) {
    writer.setQuality(92);
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(true);
  } else {
    writer.setQuality(0);  // Qt's PNG writer maps quality 0 to the strongest zlib level.
  }
  // An opaque PNG is written without an alpha channel: a smaller file, the same picture.
  const bool opaque = jpeg || fullyOpaque(image);
  const QImage out = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  if (writer.write(out)) return true;
  if (error) *error = writer.errorString();
  return false;
}
