#pragma once

namespace engine {

/// Ends the application: leaves the main event loop with `exitCode` on its next turn, so windows
/// close and destructors run as after the operator closed the window.
void quitApplication(int exitCode = 0);

}  // namespace engine
