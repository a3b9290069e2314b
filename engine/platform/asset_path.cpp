#include "engine/platform/asset_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace engine {

namespace {

QString sourceRoot() {
  return QDir::cleanPath(QStringLiteral(ZV_SOURCE_DIR));
}

QString joined(const QString& root, const QString& relative) {
  return QDir::cleanPath(root + QLatin1Char('/') + relative);
}

}  // namespace

QStringList assetSearchRoots() {
  QStringList roots;
  // Before the application object exists there is no executable folder to look beside.
  if (QCoreApplication::instance()) {
    const QString appDir = QCoreApplication::applicationDirPath();
    roots << QDir::cleanPath(appDir) << QDir::cleanPath(appDir + QStringLiteral("/.."));
  }
  roots << sourceRoot();
  return roots;
}

QString assetPath(const QString& relative) {
  for (const QString& root : assetSearchRoots()) {
    const QString candidate = joined(root, relative);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return joined(sourceRoot(), relative);
}

}  // namespace engine
