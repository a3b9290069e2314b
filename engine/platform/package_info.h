#pragma once

#include <QString>

namespace engine {

/// The running application's version, from the build's package information.
QString packageVersion();
/// The application's name as packaged.
QString packageName();

}  // namespace engine
