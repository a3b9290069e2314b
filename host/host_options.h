#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace engine {
class LogFile;
}

/// The host's command-line options and the settings it takes from the environment.
struct HostOptions {
  bool fullscreen = false;
  std::optional<int> screen;  // index into QGuiApplication::screens()
  QString serviceUrl;         // overrides the service client's base URL when set
  QString appId;              // overrides the service's application id when set
  QString language;           // overrides the service's language when set
  QString defaultPicture;     // overrides the default participant picture when set
  /// The service's application secret, from ZELVORA_APP_SECRET or --app-secret-file; never
  /// from a command-line value, which other users can read in the process list.
  std::optional<QString> appSecret;
  int virtualCameras = 0;  // synthetic cameras listed after real ones
  /// Video files played as cameras (--replay-camera, repeatable): camera position i plays file i.
  QStringList replayCameras;
  bool replayLoop = false;  // replayed files start over at their end
  /// Quit after this many milliseconds (smoke tests and screenshots); 0 = run until closed.
  int quitAfterMs = 0;
  std::optional<double> minLapSeconds;  // the camera page's minimum lap time when set
  std::optional<int> gateGapMs;         // the gap allowance within one gate passage when set
  /// Save a picture of the window to this file just before quitting (with quitAfterMs).
  QString screenshot;
  /// Plain http accepted for a service (and update) address that is not on this machine.
  bool allowInsecureService = false;
  /// Overrides of the largest answers taken (bytes) and of the whole-request deadline (ms).
  std::optional<qint64> maxJsonBytes, maxPictureBytes, maxArchiveBytes;
  std::optional<qint64> requestDeadlineMs, archiveDeadlineMs;
  /// Most a day's log files may hold together, in megabytes (10^6 bytes).
  int logMaxDayMb = 50;
};

/// What the command line asks for: run with `options`, or (when they are empty) print `text` and
/// exit with `exitCode` — 0 after --help or --version, 2 after a malformed option.
struct HostCommand {
  std::optional<HostOptions> options;
  QString text;
  int exitCode = 0;
};

/// Environment variable holding the application secret.
inline constexpr const char* kAppSecretVariable = "ZELVORA_APP_SECRET";

/// Parses `arguments` (with the program name first) and reads the secret from `environment` or
/// the secret file. Needs no QCoreApplication, so --help and --version answer without a display.
HostCommand parseHostCommand(const QStringList& arguments, const QProcessEnvironment& environment);

/// Opens today's log file in `folder` with the limits `options` set; nullptr, with `why` set, when
/// it cannot be written.
std::shared_ptr<engine::LogFile> openHostLog(const HostOptions& options, const QString& folder,
                                             QString* why);
