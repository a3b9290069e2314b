#pragma once

#include <QString>
#include <QStringList>

namespace engine {

/// The folders searched for the "assets/" tree, in order: beside the executable (the installed
/// layout and the build's bin/ folder), then its parent folder. Empty before the application
/// object exists.
QStringList assetSearchRoots();

/// The absolute path of an asset named relative to the application root ("assets/images/x.png"):
/// the first search root that holds it, or the path beside the executable when none does (so an
/// error names where the file was expected). Before the application object exists, `relative`
/// itself.
QString assetPath(const QString& relative);

}  // namespace engine
