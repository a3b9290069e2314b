/*
 * Builds one labelled overview PNG of the pictures in the images folder. The files are listed and
 * sorted, the sheet is sized from their count, and the cells are then filled row by row. An empty
 * folder or a failed save returns false with a message, while a picture that cannot be read just
 * gets a label saying so.
 */
#include "asset_generator/contact_sheet.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "asset_generator/brand_marks.h"
#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"

namespace {

constexpr int kColumns = 7;
constexpr int kCellW = 340;
constexpr int kPictureH = 230;
constexpr int kLabelH = 46;
constexpr int kGap = 16;
constexpr int kHeaderH = 110;

void checkerboard(QPainter& p, const QRect& r) {
  const int tile = 10;
  p.save();
  p.setClipRect(r);
  p.fillRect(r, QColor(0x5A, 0x5A, 0x62));
  // Odd rows start one tile further right and each row paints every second tile, which gives the
  // checker pattern over the base fill.
  for (int y = r.top(); y < r.bottom(); y += tile)
    for (int x = r.left() + (((y - r.top()) / tile) % 2) * tile; x < r.right(); x += 2 * tile)
      p.fillRect(QRect(x, y, tile, tile), QColor(0x76, 0x76, 0x80));
  p.restore();
}

}  // namespace

bool writeContactSheet(const QString& assetsRoot, const QString& outFile, QString* error) {
  QDir images(assetsRoot + QStringLiteral("/images"));
  QStringList names =
      images.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
  QCollator collator;
  // Numeric mode compares digit runs as numbers, so "2.png" comes before "10.png".
  collator.setNumericMode(true);
  std::sort(names.begin(), names.end(), collator);
  if (names.isEmpty()) {
    if (error) *error = QStringLiteral("no pictures in ") + images.absolutePath();
    return false;
  }

  // Rounds up, so a part-filled last row still gets its space: 15 pictures need (15 + 6) / 7 = 3
  // rows.
  const int rows = (static_cast<int>(names.size()) + kColumns - 1) / kColumns;
  const int width = kColumns * kCellW + (kColumns + 1) * kGap;
  const int height = kHeaderH + rows * (kPictureH + kLabelH + kGap) + kGap;
  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x10, 0x0C, 0x1A));
  QPainter p(&sheet);
  paint_kit::prepare(p);
  brand_marks::drawLockup(p, QRectF(kGap, 18, width, 74));
  p.setPen(QColor(0xCE, 0xA7, 0xFF));
  p.setFont(paint_kit::brandFont(20, false));
  p.drawText(QRect(0, 18, width - kGap, 74), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("%1 pictures · assets/images").arg(names.size()));

  for (int i = 0; i < names.size(); ++i) {
    const int x = kGap + (i % kColumns) * (kCellW + kGap);
    const int y = kHeaderH + (i / kColumns) * (kPictureH + kLabelH + kGap);
    const QRect cell(x, y, kCellW, kPictureH);
    checkerboard(p, cell);
    QImageReader reader(images.filePath(names.at(i)));
    const QSize size = reader.size();
    const QImage image = reader.read();
    if (!image.isNull()) {
      // Fits the picture with at least 6 px free on each side and enlarges it at most four times.
      // A 100 × 50 picture gets min(3.28, 4.36, 4) = 3.28.
      const double k = std::min(
          {1.0 * (kCellW - 12) / image.width(), 1.0 * (kPictureH - 12) / image.height(), 4.0});
      const QSizeF drawn(image.width() * k, image.height() * k);
      p.drawImage(
          QRectF(cell.center().x() - drawn.width() / 2 + 0.5,
                 cell.center().y() - drawn.height() / 2 + 0.5, drawn.width(), drawn.height()),
          image);
    }
    p.setPen(Qt::white);
    p.setFont(paint_kit::brandFont(17, true));
    p.drawText(QRect(x, y + kPictureH + 2, kCellW, 24), Qt::AlignLeft | Qt::AlignVCenter,
               names.at(i));
    p.setPen(QColor(0xB0, 0xA4, 0xCC));
    p.setFont(paint_kit::brandFont(15, false));
    p.drawText(QRect(x, y + kPictureH + 24, kCellW, 20), Qt::AlignLeft | Qt::AlignVCenter,
               image.isNull() ? QStringLiteral("unreadable")
                              : QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()));
  }
  // Painting has to end before the sheet is saved.
  p.end();
  QDir().mkpath(QFileInfo(outFile).absolutePath());
  if (sheet.save(outFile, "png")) return true;
  if (error) *error = QStringLiteral("cannot write ") + outFile;
  return false;
}
