#pragma once

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/managers/http_manager.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/my_consts.h"
#include "app/untils/toast_upgrade_factory.h"
#include "engine/testing/fake_http_transport.h"
#include "support/app_harness.h"
#include "support/service_answers.h"

namespace update_tests {

using Fake = engine::FakeHttpTransport;

/// Records downloads instead of making them; the test reports progress and the end.
class FakeDownloader : public engine::Downloader {
 public:
  struct Call {
    QUrl url;
    QString target;
    ProgressFn progress;
    DoneFn done;
    std::shared_ptr<engine::CancelState> state;
  };
  engine::Handle download(const QUrl& url, const QString& target, ProgressFn onProgress,
                          DoneFn onDone) override {
    auto state = std::make_shared<engine::CancelState>();
    calls.push_back({url, target, std::move(onProgress), std::move(onDone), state});
    return engine::Handle(state);
  }
  std::vector<Call> calls;
};

/// A screen standing in for the login screen the check belongs to.
class ContextPage : public engine::Page {
 public:
  using Page::Page;
};

/// The update configuration the service publishes; `change` adjusts it per case.
inline QJsonObject updateConfig(const QString& version, const QJsonValue& forced,
                                const QString& url = "https://updates.test/zelvora_vantorq.zip") {
  return QJsonObject{{"appVersion", version},    {"forced", forced},
                     {"updateUrl", url},         {"iosUrl", ""},
                     {"upgradeInfo_zh", "更新"}, {"upgradeInfo_en", "Update"},
                     {"contactUs", "Venue desk"}};
}
using testing_support::configAnswer;

/// The application under virtual time, a scripted service, a fake downloader, a temporary
/// Downloads folder and recorded reveal and quit requests.
class UpdateFixture : public ::testing::Test {
 protected:
  testing_support::AppHarness h;
  std::shared_ptr<Fake> fake = std::make_shared<Fake>(h.scheduler);
  std::shared_ptr<FakeDownloader> downloader = std::make_shared<FakeDownloader>();
  QTemporaryDir downloads;
  std::vector<QString> revealed;
  engine::RevealResult revealResult{true, "file manager", {}};
  int quits = 0;
  std::unique_ptr<ContextPage> context = std::make_unique<ContextPage>(h.scheduler);

  void SetUp() override {
    h.context().setHttpTransport(fake);
    AppForcedUpgradeData::appVersion() = "1.0.0";
    auto& p = AppForcedUpgradeData::platform();
    p.downloadsFolder = [this] { return downloads.path(); };
    p.makeDownloader = [this] { return downloader; };
    p.reveal = [this](const QString& path, std::function<void(const engine::RevealResult&)> done) {
      revealed.push_back(path);
      done(revealResult);
    };
    p.quit = [this] { ++quits; };
  }

  /// Runs the check against `config` and lets the dialog finish opening.
  void check(const QJsonObject& config) {
    fake->enqueue("/getConfigAll", Fake::answer(configAnswer(config)));
    AppForcedUpgradeData::checkUpgradeApp(context.get());
    h.advance(400);
  }
  ToastUpgradeFactory* card() {
    return dynamic_cast<ToastUpgradeFactory*>(h.app->dialogs().topContent());
  }
  QString target() const { return downloads.path() + "/zelvora_vantorq.zip"; }
};

}  // namespace update_tests
