#include "app/models/service_settings.h"

#include <QUrl>

ServiceSettings& ServiceSettings::instance() {
  static ServiceSettings settings;
  return settings;
}

QString ServiceSettings::defaultPictureUrl() const {
  if (!defaultPicture.startsWith(u'/')) return defaultPicture;
  return QUrl(baseUrl).resolved(QUrl(defaultPicture)).toString();
}
