// The login screen, the entry page and the update download over the real Qt transport against
// the real stand-in service on loopback. The screens' own timers run on virtual time, advanced
// while the Qt loop carries the real network I/O; waits are bounded and nothing asserts timing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/managers/http_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/pages/login_page.h"
#include "app/pages/user_qrcode_login_page.h"
#include "app/state/service_settings.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "app/untils/toast_upgrade_factory.h"
#include "engine/net/qt_http_transport.h"
#include "support/app_harness.h"
#include "support/standin_suite.h"

using zv::integration::StandinSuite;

namespace {

/// Marks the boards' route, which a later screen fills.
class BoardsMarker : public engine::Page {
 public:
  using Page::Page;
};

std::vector<engine::RouteEntry> routesWithBoardsMarker(engine::Scheduler& s) {
  auto routes = RouterManager::routes();
  for (auto& r : routes)
    if (r.name == "/main")
      r.factory = [&s](const QVariantList&) { return std::make_unique<BoardsMarker>(s); };
  return routes;
}

class LoginFlow : public StandinSuite {
 protected:
  static void SetUpTestSuite() { startStandin({"--login-confirm-after", "0"}); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StandinSuite::SetUp());
    ASSERT_TRUE(standin_->setLogin(0, false, false));
    h.context().settings().baseUrl = standin_->baseUrl();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&h.scene(), &activate);
  }

  /// Spins the Qt loop (real I/O) and virtual time together until `done` holds.
  bool waitFor(const std::function<bool()>& done, int limit_ms = 20000) {
    return QTest::qWaitFor(
        [&] {
          h.advance(50);
          return done();
        },
        limit_ms);
  }
  QString route() { return h.navigator().currentRoute(); }
  /// The scene at 1920 × 1080, also saved under <build>/screens/ for a person to look at.
  QImage shot(const QString& name) {
    const QImage image = h.grab();
    QDir().mkpath(ZV_BINARY_DIR "/screens");
    image.save(ZV_BINARY_DIR "/screens/" + name);
    return image;
  }

  testing_support::AppHarness h{routesWithBoardsMarker(h.scheduler)};
};

}  // namespace

// Catches a break anywhere on the operator's road: the stand-in's QR code shown and polled, the
// simulated phone confirmation leading to the entry page, and a typed 42 fetching competition 42
// and opening the boards.
TEST_F(LoginFlow, SignInThenEnterCompetitionByCode) {
  h.app->start();
  auto* login = dynamic_cast<UserQrcodeLoginPage*>(h.navigator().currentPage());
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(waitFor([&] { return !login->qrcode().isEmpty(); }));
  EXPECT_TRUE(login->qrcode().startsWith(standin().origin())) << login->qrcode().toStdString();
  ASSERT_TRUE(waitFor([&] { return login->qrPicture()->state() != NetwordImg::State::Loading; }));
  EXPECT_EQ(login->qrPicture()->state(), NetwordImg::State::Loaded);
  EXPECT_FALSE(login->showsSpinner());
  h.advance(1000);
  const QImage loginShot = shot("login_page.png");
  // The QR code is drawn in its box: both dark modules and light ones show there.
  const QRect box = login->qrBoxRect().toRect().adjusted(20, 20, -20, -20);
  int dark = 0, light = 0;
  for (int y = box.top(); y < box.bottom(); y += 4)
    for (int x = box.left(); x < box.right(); x += 4)
      (loginShot.pixelColor(x, y).lightness() < 80 ? dark : light)++;
  EXPECT_GT(dark, 50);
  EXPECT_GT(light, 50);
  ASSERT_TRUE(waitFor([&] { return standin().requestCount("queryLoginQrcode") >= 2; }));
  EXPECT_EQ(route(), "/userLogin") << "no sign-in before the phone confirmed";

  ASSERT_TRUE(standin().confirmLogin());
  ASSERT_TRUE(waitFor([&] { return route() == "/login"; }));
  h.advance(1000);

  auto* entry = dynamic_cast<LoginPage*>(h.navigator().currentPage());
  ASSERT_NE(entry, nullptr);
  QTest::keyClicks(h.canvas.get(), "42");
  const QImage entryShot = shot("entry_page_typed_code.png");
  const QRectF field = entry->fieldRect();
  int ink = 0;
  for (int x = int(field.left()) + 20; x < field.right() - 20; ++x)
    ink += entryShot.pixelColor(x, int(field.center().y())).lightness() < 100;
  EXPECT_GT(ink, 10) << "the typed code is drawn in the field";
  QTest::keyClick(h.canvas.get(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return route() == "/main"; }));
  EXPECT_EQ(MyConsts::competitionId(), 42);
  ASSERT_NE(DataModel::titleVo(), nullptr);
  EXPECT_FALSE(DataModel::titleVo()->name.isEmpty());
  EXPECT_FALSE(DataModel::allUserslist().empty());
  EXPECT_EQ(standin().requestCount("competitionDetail"), 1) << "one Enter, one fetch";
  EXPECT_EQ(standin().requestCount("competitionUserAll"), 1);
  EXPECT_EQ(standin().requestCount("competitionGetMatch"), 1);
}

// Catches an update download that does not fetch the stand-in's archive into the Downloads
// folder, reports no progress, or quits before the archive was revealed.
TEST_F(LoginFlow, UpdateDownloadsTheArchiveWithProgress) {
  ASSERT_TRUE(standin().setUpdate("1.2.0", true));
  QTemporaryDir downloads;
  std::vector<double> progress;
  engine::Handle watch =
      MyConsts::appOtaProgress().observe([&progress](const double& v) { progress.push_back(v); });
  QStringList revealed;
  int quits = 0;
  auto& platform = AppForcedUpgradeData::platform();
  platform.downloadsFolder = [&] { return downloads.path(); };
  platform.reveal = [&](const QString& path,
                        std::function<void(const engine::RevealResult&)> done) {
    revealed << path;
    done({true, "file manager", {}});
  };
  platform.quit = [&] { ++quits; };

  h.app->start();
  ToastUpgradeFactory* card = nullptr;
  ASSERT_TRUE(waitFor([&] {
    card = dynamic_cast<ToastUpgradeFactory*>(h.app->dialogs().topContent());
    return card != nullptr;
  }));
  EXPECT_TRUE(card->forced());
  h.advance(400);
  BigPurpleBtn* update = card->updateButton();
  ASSERT_NE(update, nullptr);
  h.tap(update->mapToScene(update->boundingRect().center()));
  ASSERT_TRUE(waitFor([&] { return quits == 1; }));
  watch.cancel();

  const QString target = downloads.path() + "/zelvora_vantorq.zip";
  EXPECT_EQ(revealed, QStringList{target});
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto expected = standin().get("/downloads/zelvora_vantorq.zip");
  ASSERT_EQ(expected.status, 200);
  EXPECT_EQ(file.readAll().toStdString(), expected.body);
  // The stand-in announces the archive's size and SHA-256: the archive kept passed that check,
  // and no temporary file is left beside it.
  EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"zelvora_vantorq.zip"});
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}
