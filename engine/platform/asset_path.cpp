#include "engine/platform/asset_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace engine {

namespace {

QString joined(const QString& root, const QString& relative) {
  return QDir::cleanPath(root + QLatin1Char('/') + relative);
}

}  // namespace

QStringList assetSearchRoots() {
  // Before the application object exists there is no executable folder to look beside. The
  // source tree is never searched: a shipped library must not depend on where it was built.
  if (!QCoreApplication::instance()) return {};
  const QString appDir = QCoreApplication::applicationDirPath();
  return {QDir::cleanPath(appDir), QDir::cleanPath(appDir + QStringLiteral("/.."))};
}

QString assetPath(const QString& relative) {
  const QStringList roots = assetSearchRoots();
  for (const QString& root : roots) {
    const QString candidate = joined(root, relative);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return roots.isEmpty() ? relative : joined(roots.first(), relative);
}

}  // namespace engine
