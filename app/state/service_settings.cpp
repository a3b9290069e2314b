/*
 * Supplies the fallback picture's full address and the ownership notice read from an asset file.
 */
#include "app/state/service_settings.h"

#include <QFile>
#include <QUrl>

#include "engine/core/log.h"
#include "engine/platform/asset_path.h"

QString ServiceSettings::defaultPictureUrl() const {
  if (!defaultPicture.startsWith(u'/')) return defaultPicture;
  // The leading slash replaces the base's whole path, so "/api.php" drops out while host and port
  // stay.
  return QUrl(baseUrl).resolved(QUrl(defaultPicture)).toString();
}

QString ServiceSettings::defaultOwnershipNotice() {
  QFile file(engine::assetPath(QStringLiteral("assets/ownership_notice.txt")));
  if (!file.open(QIODevice::ReadOnly)) {
    engine::logLine("ownership notice missing", file.fileName());
    return {};
  }
  return QString::fromUtf8(file.readAll()).trimmed();
}
