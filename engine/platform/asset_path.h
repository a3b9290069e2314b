#pragma once

#include <QString>
#include <QStringList>

namespace engine {

/// The folders searched for the "assets/" tree, in order: beside the executable, its parent
/// folder, then the source tree the build came from.
QStringList assetSearchRoots();

/// The absolute path of an asset named relative to the application root ("assets/images/x.png"):
/// the first search root that holds it, or the source-tree path when none does.
QString assetPath(const QString& relative);

}  // namespace engine
