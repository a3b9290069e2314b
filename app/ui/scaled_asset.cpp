/*
 * Scales asset pictures on first request and keeps each result per path and size, so drawing
 * usually costs one lookup.
 */
#include "app/ui/scaled_asset.h"

#include <QHash>
#include <QPainter>

#include "app/state/app_context.h"
#include "app/ui/asset_image.h"

namespace {
QPixmap scaled(const QString& relative, QSize size) {
  const QImage image = assetImage(relative);
  if (image.isNull() || size.isEmpty()) return {};
  return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
}  // namespace

const QPixmap& scaledAsset(const QString& relative, QSize size) {
  if (!app::AppContext::exists()) {
    // A view tested on its own: scaled each time, nothing kept past the next call.
    static QPixmap last;
    // The static keeps the returned reference alive; the next call overwrites it.
    last = scaled(relative, size);
    return last;
  }
  QHash<QString, QPixmap>& cache = app::AppContext::current().assets().scaled;
  const QString key = relative + QLatin1Char('@') + QString::number(size.width()) +
                      QLatin1Char('x') + QString::number(size.height());
  auto it = cache.find(key);
  // A null result is stored too, so an unreadable asset is not scaled again.
  if (it == cache.end()) it = cache.insert(key, scaled(relative, size));
  // This refers into the hash: use or copy it before another call inserts.
  return *it;
}

void drawScaledAsset(QPainter& painter, const QString& relative, const QRectF& target) {
  // Rounded to whole pixels: 99.6x50.2 shares the 100x50 copy.
  const QPixmap& pixmap = scaledAsset(relative, target.size().toSize());
  if (!pixmap.isNull()) painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
