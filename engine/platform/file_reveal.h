#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "engine/core/scheduler.h"

namespace engine {

/// How a reveal request ended.
struct RevealResult {
  bool ok = false;
  QString how;    // "file manager", "folder" or "open -R"
  QString error;  // why it failed
};

/// Where a reveal request goes; the defaults are the real desktop.
struct RevealOptions {
  /// Bus on which the desktop's file manager is asked (Linux); the session bus when empty.
  std::optional<QDBusConnection> bus;
  /// Opens a folder when no file manager answers; QDesktopServices::openUrl when empty (which
  /// runs the desktop's opener with an argument list, never through a shell).
  std::function<bool(const QUrl&)> openFolder;
  Millis busTimeout{5000};
};

/// Shows the file `path` selected in the desktop's file manager. On macOS it runs "open" with the
/// arguments "-R" and the path; elsewhere it makes the freedesktop FileManager1 "ShowItems" call
/// and, when no file manager answers, opens the folder holding the file. `done` runs on the UI
/// thread, never inside this call.
void revealFile(const QString& path, std::function<void(const RevealResult&)> done,
                RevealOptions options = {});

/// The arguments of the macOS command: "-R" and the path, as separate arguments.
QStringList revealCommandArguments(const QString& path);
/// The uri list of the "ShowItems" call for `path`.
QStringList showItemsUris(const QString& path);

}  // namespace engine
