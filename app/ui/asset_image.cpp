#include "app/ui/asset_image.h"

#include <QHash>

#include "app/state/app_context.h"
#include "engine/core/log.h"
#include "engine/platform/asset_path.h"

QImage assetImage(const QString& relative) {
  // Without a context (a view tested on its own) the picture is read each time.
  QHash<QString, QImage>* images =
      app::AppContext::exists() ? &app::AppContext::current().assets().images : nullptr;
  if (images) {
    auto it = images->constFind(relative);
    if (it != images->constEnd()) return *it;
  }
  QImage image(engine::assetPath(relative));
  if (image.isNull()) engine::logLine("asset missing", relative);
  if (images) images->insert(relative, image);
  return image;
}
