#include "engine/net/url_safety.h"

#include <QHostAddress>

namespace engine {

bool isLoopbackUrl(const QUrl& url) {
  const QString host = url.host().toLower();
  if (host.isEmpty()) return false;
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool isPrivateTransport(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (url.host().isEmpty()) return false;
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && isLoopbackUrl(url);
}

}  // namespace engine
