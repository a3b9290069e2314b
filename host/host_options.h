#pragma once

#include <QString>
#include <QStringList>
#include <optional>

/// The host's command-line options.
struct HostOptions {
  bool fullscreen = false;
  std::optional<int> screen;  // index into QGuiApplication::screens()
  QString serviceUrl;         // overrides the service client's base URL when set
  int virtualCameras = 0;     // synthetic cameras listed after real ones
  /// Quit after this many milliseconds (smoke tests and screenshots); 0 = run until closed.
  int quitAfterMs = 0;
  /// Save a picture of the window to this file just before quitting (with quitAfterMs).
  QString screenshot;
};

/// Parses `arguments` (argv without the program name handling; QCommandLineParser style).
/// Returns nullopt and fills `error` when an option is malformed.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString* error);
