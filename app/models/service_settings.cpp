/*
 * Resolves a default picture that starts with "/" against `baseUrl`; other text passes unchanged.
 */
#include "app/models/service_settings.h"

#include <QUrl>

QString ServiceSettings::defaultPictureUrl() const {
  if (!defaultPicture.startsWith(u'/')) return defaultPicture;
  return QUrl(baseUrl).resolved(QUrl(defaultPicture)).toString();
}
