#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/handle.h"
#include "engine/net/downloader.h"
#include "engine/platform/file_reveal.h"

/// The platform services the update download goes through. Empty members mean the real ones
/// (the Downloads folder, a new Qt Network downloader, the file manager, quitting); tests set
/// fakes.
struct UpgradePlatform {
  std::function<QString()> downloadsFolder;
  std::function<std::shared_ptr<engine::Downloader>()> makeDownloader;
  std::function<void(const QString& path, std::function<void(const engine::RevealResult&)>)> reveal;
  std::function<void()> quit;
};

/// AppForcedUpgradeData's members: the running version, the last check's results and the running
/// download. One set per application context; a download still running when the context goes is
/// cancelled with it. UI thread only.
struct UpgradeState {
  UpgradeState() = default;
  ~UpgradeState() { download.cancel(); }
  UpgradeState(const UpgradeState&) = delete;
  UpgradeState& operator=(const UpgradeState&) = delete;

  QString appVersion;
  QString latestVersion;
  QString updateUrl;
  /// What the configuration announced of the archive, when it did: its size in bytes and its
  /// SHA-256 (lower-case hex). A downloaded archive that differs is removed, not offered.
  std::optional<qint64> expectedSize;
  QString expectedSha256;
  bool isForcedUpgrade = false;
  bool isAppUpgrade = false;
  UpgradePlatform platform;

  /// The update dialog on screen, if any.
  QPointer<QObject> dialog;
  bool downloading = false;
  engine::Handle download;
  std::shared_ptr<engine::Downloader> downloader;
  int lastLoggedPercent = -1;  // or MiB while the size is unknown
  QString downloadedSha256;    // of the last complete archive
};
