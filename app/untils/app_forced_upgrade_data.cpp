/*
 * Carries an update from the service's configuration to an archive shown in the file manager. The
 * configuration answer fills the shared state, and a newer version opens a dialog whose update
 * button starts the download after a short delay. Progress goes to MyConsts and the log; the
 * finished file is checked against the announced size and hash before it is revealed, and the
 * application quits only once the reveal succeeds. The steps are static and hand over through the
 * UpgradeState of the current context, so the expected size and hash must be read before a
 * download ends.
 */
#include "app/untils/app_forced_upgrade_data.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/json/decimal_int.h"
#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/service_answer.h"
#include "app/state/app_context.h"
#include "app/untils/my_consts.h"
#include "app/untils/toast_upgrade_factory.h"
#include "engine/core/log.h"
#include "engine/navigation/page.h"
#include "engine/net/url_safety.h"
#include "engine/platform/process_control.h"
#include "engine/platform/standard_folders.h"

namespace {

const QString kMessage = QStringLiteral("App又有新版本了！更多优化功能，快去更新吧！");

// Looked up on each call, so the accessors follow whichever context is current.
UpgradeState& state() {
  return app::AppContext::current().upgrade();
}

// The address as it may be logged: no user information, no query.
QString loggable(const QUrl& url) {
  return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

}  // namespace

QString& AppForcedUpgradeData::appVersion() {
  return state().appVersion;
}
QString& AppForcedUpgradeData::latestVersion() {
  return state().latestVersion;
}
QString& AppForcedUpgradeData::updateUrl() {
  return state().updateUrl;
}
bool& AppForcedUpgradeData::isForcedUpgrade() {
  return state().isForcedUpgrade;
}
bool& AppForcedUpgradeData::isAppUpgrade() {
  return state().isAppUpgrade;
}
UpgradePlatform& AppForcedUpgradeData::platform() {
  return state().platform;
}
bool AppForcedUpgradeData::isDownloading() {
  return state().downloading;
}

void AppForcedUpgradeData::checkUpgradeApp(engine::Page* context) {
  // The page may be destroyed before the answer arrives; the guarded pointer then reads as null.
  QPointer<engine::Page> page(context);
  HttpManager::getInstance().post(
      HttpPorts::getConfigAll(),
      {{QStringLiteral("name"), QStringLiteral("vantorq_forced_upgrade")}},
      [page](const HttpAnswer& answer) {
        const auto config = ServiceAnswer("checkUpgradeApp", answer).config();
        if (!config) return;
        // The configuration is stored even when the page has gone; only the dialog needs it open.
        onConfig(*config, page && !page->scope().closed());
      });
}

// All five texts must be present before anything is stored, so an incomplete configuration leaves
// the earlier state as it was.
void AppForcedUpgradeData::onConfig(const QJsonObject& config, bool contextOpen) {
  for (const char* key :
       {"appVersion", "updateUrl", "contactUs", "upgradeInfo_en", "upgradeInfo_zh"}) {
    if (!config.value(QLatin1String(key)).isString()) {
      engine::logLine("checkUpgradeApp", QStringLiteral("\"%1\" is not a text").arg(key));
      return;
    }
  }
  const QJsonValue forced = config.value(QStringLiteral("forced"));
  // Only the text "0" makes the upgrade optional. A missing value, the number 0 or the text "1"
  // all count as forced.
  isForcedUpgrade() = !(forced.isString() && forced.toString() == QLatin1String("0"));
  latestVersion() = config.value(QStringLiteral("appVersion")).toString();
  updateUrl() = config.value(QStringLiteral("updateUrl")).toString();
  readArchiveCheck(config);
  engine::logLine("iosUrl", config.value(QStringLiteral("iosUrl")).toVariant().toString());
  // The comparison stands first because it also updates isAppUpgrade, which must happen even when
  // the page is closed.
  if (!comparisonVersion() || !contextOpen) return;

  auto* card = new ToastUpgradeFactory(
      app::AppContext::current().scheduler(), kMessage, QStringLiteral("立即更新"),
      QStringLiteral("取消"), [] { startUpdate(); }, [] {}, isForcedUpgrade());
  // Kept so that revealAndQuit can show the saved path on this card if the file manager fails.
  state().dialog = card;
  MyConsts::showDialog(card, !isForcedUpgrade());
}

void AppForcedUpgradeData::readArchiveCheck(const QJsonObject& config) {
  UpgradeState& s = state();
  // Cleared first, so values from an earlier check cannot be applied to an archive that announces
  // none.
  s.expectedSize.reset();
  s.expectedSha256.clear();
  const QJsonValue size = config.value(QStringLiteral("updateSize"));
  // JSON numbers arrive as doubles: 1024 is taken, while 1024.5, -1 or the text "1024" is logged
  // and ignored. An absent or null size is skipped without a log line.
  if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() == std::floor(size.toDouble()))
    s.expectedSize = qint64(size.toDouble());
  else if (!size.isUndefined() && !size.isNull())
    engine::logLine("checkUpgradeApp",
                    QStringLiteral("\"updateSize\" is not a byte count; ignored"));
  static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
  const QJsonValue sha = config.value(QStringLiteral("updateSha256"));
  // Stored in lower case because archiveMismatch compares the two texts exactly.
  if (sha.isString() && hex.match(sha.toString()).hasMatch())
    s.expectedSha256 = sha.toString().toLower();
  else if (!sha.isUndefined() && !sha.isNull())
    engine::logLine("checkUpgradeApp",
                    QStringLiteral("\"updateSha256\" is not a SHA-256 in hex; ignored"));
}

bool AppForcedUpgradeData::comparisonVersion() {
  const auto newer = isUpgrade(appVersion(), latestVersion());
  // Versions that cannot be compared count as no upgrade, though the log line tells the two cases
  // apart.
  isAppUpgrade() = newer.value_or(false);
  engine::logText("comparisonVersion===isDeviceUpgrade=" +
                  (newer ? QString(isAppUpgrade() ? "true" : "false") : QString("not comparable")) +
                  " " + appVersion() + " " + latestVersion());
  return isAppUpgrade();
}

// Parts are compared as numbers from the left and the first difference decides: from "1.9.0" to
// "1.10.0", 9 < 10 gives true, where comparing text would say the opposite.
std::optional<bool> AppForcedUpgradeData::isUpgrade(const QString& current, const QString& other) {
  if (current == other) return false;
  const QStringList mine = current.split('.');
  const QStringList theirs = other.split('.');
  for (qsizetype i = 0; i < mine.size(); ++i) {
    // Reached only while all earlier parts are equal: "1.2.3" against "1.2" gives nothing, but
    // against "1.3" the second part has already returned true.
    if (i >= theirs.size()) return std::nullopt;
    const auto a = parseDecimalInt(mine[i]);
    const auto b = parseDecimalInt(theirs[i]);
    if (!a || !b) return std::nullopt;
    if (*a < *b) return true;
    if (*b < *a) return false;
  }
  return false;
}

void AppForcedUpgradeData::startUpdate() {
  app::AppContext::current().scheduler().after(kUpdateDelay, [] { downloadInApp(); });
}

void AppForcedUpgradeData::downloadInApp() {
  UpgradeState& s = state();
  // The flag is set just before the transfer starts and cleared in onDownloaded, so a refused
  // address never leaves it set.
  if (s.downloading) {
    engine::logLine("downloadInApp", QStringLiteral("a download is already running"));
    return;
  }
  // The address comes from the network: only a web download is allowed, never a local file or
  // another scheme.
  const QUrl url(updateUrl());
  if (!engine::Downloader::isWebUrl(url)) {
    engine::logLine("downloadInApp refused",
                    "only http and https addresses are downloaded: " + loggable(url));
    return;
  }
  // An archive that crossed the network in the clear may have been swapped on the way.
  if (!engine::isPrivateTransport(url) &&
      !app::AppContext::current().settings().allowInsecureService) {
    engine::logLine(
        "downloadInApp refused",
        "plain http off this machine (use https or --allow-insecure-service): " + loggable(url));
    return;
  }
  // A folder function set on the platform takes precedence over the engine's own lookup.
  const QString folder =
      platform().downloadsFolder ? platform().downloadsFolder() : engine::downloadsFolder();
  if (folder.isEmpty()) {
    engine::logLine("downloadInApp", QStringLiteral("no Downloads folder"));
    return;
  }
  const QString target = folder + "/" + kArchiveName;
  engine::logLine("downloadInApp", target);

  // Held in the shared state because the transfer outlives this call; onDownloaded lets go of it.
  s.downloader = s.platform.makeDownloader
                     ? s.platform.makeDownloader()
                     : std::make_shared<engine::QtDownloader>(
                           app::AppContext::current().scheduler(), engine::Millis(60000),
                           app::AppContext::current().settings().maxArchiveBytes,
                           app::AppContext::current().settings().archiveDeadline);
  // A download still running when the window closes goes with the application context, before
  // the Qt application object.
  s.downloading = true;
  // No real percentage or MiB count equals -1, so the first report is logged even when it is 0.
  s.lastLoggedPercent = -1;
  s.download = s.downloader->download(url, target, &onProgress, &onDownloaded);
}

void AppForcedUpgradeData::onProgress(qint64 received, qint64 total) {
  // Without a total, progress stays at the indeterminate mark and the log counts whole MiB
  // instead: 5,500,000 bytes shifted right by 20 bits is 5.
  if (total <= 0) {
    MyConsts::appOtaProgress().set(kIndeterminate);
    const int mebibytes = int(received >> 20);
    if (mebibytes != state().lastLoggedPercent) {
      state().lastLoggedPercent = mebibytes;
      engine::logText("下载进度: " + QString::number(mebibytes) + " MiB");
    }
    return;
  }
  // The clamp keeps the value within 0 to 100 even if more bytes arrive than were announced.
  const double percent = std::clamp(double(received) * 100.0 / double(total), 0.0, 100.0);
  MyConsts::appOtaProgress().set(percent);
  const int whole = int(std::lround(percent));
  // Logs only when the rounded figure changes: 33.3 and 33.4 both round to 33 and give one line.
  if (whole != state().lastLoggedPercent) {
    state().lastLoggedPercent = whole;
    engine::logText("下载进度: " + QString::number(whole) + "%");
  }
}

void AppForcedUpgradeData::onDownloaded(const engine::DownloadResult& result) {
  UpgradeState& s = state();
  // Cleared before the outcome is examined, so the operator can start again after a failure.
  s.downloading = false;
  s.download = {};
  // The downloader is inside its own callback; it is released on a later turn.
  app::AppContext::current().scheduler().post([keep = std::move(s.downloader)] {});
  QString failure = result.error;
  if (result.ok) {
    engine::logLine("downloadInApp sha256", result.sha256 + " " + result.path);
    failure = archiveMismatch(result);
    // An archive other than the one announced may have been swapped on the way: it is not
    // offered to the operator.
    if (!failure.isEmpty()) QFile::remove(result.path);
  }
  // Transfer errors and archive mismatches both end here: nothing is revealed and the application
  // keeps running.
  if (!failure.isEmpty()) {
    engine::logLine("downloadInApp failed", failure);
    // A download of unknown size shows no number to stop at: the buttons come back instead.
    if (MyConsts::appOtaProgress().get() < 0) MyConsts::appOtaProgress().set(0);
    return;
  }
  // Stored before the reveal, whose failure path shows this hash beside the saved path.
  s.downloadedSha256 = result.sha256;
  MyConsts::appOtaProgress().set(100);
  engine::logText("下载进度: 100%");
  revealAndQuit(result.path);
}

// Each check applies only if its value was announced. With 1000 bytes announced and 990 received,
// the text names both numbers and the hash is not compared.
QString AppForcedUpgradeData::archiveMismatch(const engine::DownloadResult& result) {
  const UpgradeState& s = state();
  if (s.expectedSize && result.bytes != *s.expectedSize)
    return QStringLiteral("archive has %1 bytes, the update announced %2; removed")
        .arg(result.bytes)
        .arg(*s.expectedSize);
  if (!s.expectedSha256.isEmpty() && result.sha256 != s.expectedSha256)
    return "archive SHA-256 " + result.sha256 + " is not the announced " + s.expectedSha256 +
           "; removed";
  return {};
}

void AppForcedUpgradeData::revealAndQuit(const QString& target) {
  // With no file to show, it stops before the quit step.
  if (!QFileInfo::exists(target)) {
    engine::logText("文件不存在，无法查看: " + target);
    return;
  }
  auto reveal = platform().reveal ? platform().reveal
                                  : [](const QString& path,
                                       std::function<void(const engine::RevealResult&)> done) {
                                      engine::revealFile(path, std::move(done));
                                    };
  // The path is captured by value, so the callback does not depend on this call still being
  // active.
  reveal(target, [target](const engine::RevealResult& r) {
    if (!r.ok) {
      engine::logText("打开 Finder 失败: " + r.error);
      // Nothing showed the archive: say where it is and let the operator close the dialog; the
      // application keeps running.
      if (auto* card = qobject_cast<ToastUpgradeFactory*>(state().dialog.data()))
        card->showSaved(target, state().downloadedSha256);
      else
        MyConsts::showOkToast(QStringLiteral("安装包已保存到：") + target);
      return;
    }
    engine::logLine("downloadInApp revealed", r.how);
    // Reached only after a successful reveal; a quit function set on the platform replaces the
    // real one.
    if (platform().quit)
      platform().quit();
    else
      engine::quitApplication();
  });
}
