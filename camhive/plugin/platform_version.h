#pragma once

#include <string>

namespace camhive {

/// The running operating system's name and version: "macOS " + its version on macOS, elsewhere
/// the system's own pretty name (for example "Debian GNU/Linux 12 (bookworm)") and kernel.
std::string platformVersion();

}  // namespace camhive
