#include "app/ui/asset_image.h"

#include <QHash>

#include "engine/core/log.h"
#include "engine/platform/asset_path.h"

QImage assetImage(const QString& relative) {
  static QHash<QString, QImage> images;
  auto it = images.constFind(relative);
  if (it != images.constEnd()) return *it;
  QImage image(engine::assetPath(relative));
  if (image.isNull()) engine::logLine("asset missing", relative);
  images.insert(relative, image);
  return image;
}
