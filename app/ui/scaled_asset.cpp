#include "app/ui/scaled_asset.h"

#include <QHash>
#include <QPainter>

#include "app/ui/asset_image.h"

const QPixmap& scaledAsset(const QString& relative, QSize size) {
  static QHash<QString, QPixmap> cache;
  const QString key = relative + QLatin1Char('@') + QString::number(size.width()) +
                      QLatin1Char('x') + QString::number(size.height());
  auto it = cache.find(key);
  if (it == cache.end()) {
    const QImage image = assetImage(relative);
    QPixmap pixmap;
    if (!image.isNull() && !size.isEmpty())
      pixmap =
          QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    it = cache.insert(key, pixmap);
  }
  return *it;
}

void drawScaledAsset(QPainter& painter, const QString& relative, const QRectF& target) {
  const QPixmap& pixmap = scaledAsset(relative, target.size().toSize());
  if (!pixmap.isNull()) painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
