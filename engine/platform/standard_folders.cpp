/*
 * Resolves the user's download location and creates it, missing parents included, before returning
 * its absolute path.
 */
#include "engine/platform/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace engine {

QString downloadsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return QDir(folder).absolutePath();
}

}  // namespace engine
