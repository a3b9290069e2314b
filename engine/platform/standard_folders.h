#pragma once

#include <QString>

namespace engine {

/// The user's Downloads folder, created when missing; empty when the platform names none or it
/// cannot be created.
QString downloadsFolder();

}  // namespace engine
