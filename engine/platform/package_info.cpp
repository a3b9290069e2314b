/*
 * Supplies the application's name and version; a non-empty version on the application object wins
 * over the compiled-in ZV_VERSION.
 */
#include "engine/platform/package_info.h"

#include <QCoreApplication>

namespace engine {

QString packageVersion() {
  if (QCoreApplication::instance() && !QCoreApplication::applicationVersion().isEmpty())
    return QCoreApplication::applicationVersion();
  return QStringLiteral(ZV_VERSION);
}

QString packageName() {
  return QStringLiteral("zelvora_vantorq");
}

}  // namespace engine
