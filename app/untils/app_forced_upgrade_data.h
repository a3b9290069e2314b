#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/state/upgrade_state.h"
#include "engine/core/handle.h"
#include "engine/net/downloader.h"
#include "engine/platform/file_reveal.h"

namespace engine {
class Page;
}

/// The update check: asks the service for the update configuration, compares the newest
/// published version with the running one and offers the archive in a dialog; the download lands
/// in the Downloads folder, is revealed in the file manager (never opened or run), and the
/// application then quits so the operator can install it by hand. UI thread only.
class AppForcedUpgradeData {
 public:
  /// Name of the archive in the Downloads folder.
  static inline const QString kArchiveName = QStringLiteral("zelvora_vantorq.zip");
  /// Progress value meaning "running, size unknown" (the server announced no total).
  static constexpr double kIndeterminate = -1;
  static constexpr engine::Millis kUpdateDelay{300};

  // The members live in the current application context (UpgradeState); each accessor reads and
  // writes them there.

  /// Version of the running application (set at start-up).
  static QString& appVersion();
  /// "appVersion" of the update configuration.
  static QString& latestVersion();
  /// "updateUrl" of the update configuration: the archive's address.
  static QString& updateUrl();
  /// The configuration's "forced" is anything but the text "0".
  static bool& isForcedUpgrade();
  /// `latestVersion` is newer than `appVersion`.
  static bool& isAppUpgrade();
  /// The platform services the download goes through (tests set fakes).
  static UpgradePlatform& platform();

  /// Fetches the update configuration and, while `context` (the login screen) is still open,
  /// offers a newer version in the update dialog. Every failure ends the check silently.
  static void checkUpgradeApp(engine::Page* context);
  /// Sets `isAppUpgrade` from `appVersion` and `latestVersion`; false when they cannot be
  /// compared (then it returns false as well).
  static bool comparisonVersion();
  /// True when `other` is newer than `current`, comparing as many dot-separated numbers as
  /// `current` has; nothing when a part is not a decimal number or `other` has too few parts.
  static std::optional<bool> isUpgrade(const QString& current, const QString& other);
  /// Downloads `updateUrl` (http or https only) into the Downloads folder, reporting progress in
  /// MyConsts::appOtaProgress; once complete, reveals the file and quits. A second call while a
  /// download runs does nothing.
  static void downloadInApp();
  /// The update button's action: downloadInApp after kUpdateDelay.
  static void startUpdate();
  /// True while a download runs.
  static bool isDownloading();

 private:
  static void onConfig(const QJsonObject& config, bool contextOpen);
  static void onProgress(qint64 received, qint64 total);
  static void onDownloaded(const engine::DownloadResult& result);
  /// Reads the optional "updateSize" and "updateSha256" of the configuration.
  static void readArchiveCheck(const QJsonObject& config);
  /// Why a complete download is not the announced archive; empty when it is (or nothing was
  /// announced).
  static QString archiveMismatch(const engine::DownloadResult& result);
  static void revealAndQuit(const QString& target);
};
