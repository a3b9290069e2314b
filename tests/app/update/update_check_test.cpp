#include <QCryptographicHash>

#include "app/untils/big_purple_btn.h"
#include "update_fixture.h"

using namespace update_tests;

namespace {

QPointF centreOf(QGraphicsItem* item) {
  return item->mapToScene(item->boundingRect().center());
}

}  // namespace

// Catches a version rule that compares texts instead of numbers, compares more parts than the
// running version has, or offers an update it cannot compare.
TEST(VersionRule, ComparesTheRunningVersionsPartsAsNumbers) {
  struct Case {
    const char* current;
    const char* other;
    std::optional<bool> newer;
  };
  const Case cases[] = {
      {"1.0.9", "1.1.0", true},         {"1.10.0", "1.9.0", false},  {"2.0", "2.0.1", false},
      {"1.2", "1.2.1", false},          {"1.0.0", "1.0.0", false},   {"1.0.0", "2.0.0", true},
      {"1.0.0", "0.9.9", false},        {"1.0.0", "1.0.10", true},   {"1.2.0", "1.2", std::nullopt},
      {"1.0.0", "1.x.0", std::nullopt}, {"1.0.0", "", std::nullopt}, {"1.0", "1.0.", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AppForcedUpgradeData::isUpgrade(c.current, c.other), c.newer)
        << c.current << " vs " << c.other;
}

struct ConfigCase {
  const char* name;
  QJsonObject config;
  enum { None, Optional, Forced } dialog;
};

class UpdateConfigTest : public UpdateFixture, public ::testing::WithParamInterface<ConfigCase> {};

// Catches an offer made from an incomplete or older configuration, a "forced" flag read the wrong
// way (only the text "0" is optional), and a forced dialog that offers "取消" or yields to a tap
// outside it.
TEST_P(UpdateConfigTest, OffersOnlyANewerCompleteConfiguration) {
  check(GetParam().config);
  ToastUpgradeFactory* dialog = card();
  if (GetParam().dialog == ConfigCase::None) {
    EXPECT_EQ(dialog, nullptr);
    return;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->message(), "App又有新版本了！更多优化功能，快去更新吧！");
  EXPECT_EQ(dialog->area(), ToastUpgradeFactory::Area::Buttons);
  ASSERT_NE(dialog->updateButton(), nullptr);
  EXPECT_EQ(dialog->updateButton()->label(), "立即更新");
  const bool forced = GetParam().dialog == ConfigCase::Forced;
  EXPECT_EQ(AppForcedUpgradeData::isForcedUpgrade(), forced);
  if (forced) {
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    EXPECT_NEAR(centreOf(dialog->updateButton()).x(), 960, 1) << "the one button is centred";
  } else {
    ASSERT_NE(dialog->cancelButton(), nullptr);
    EXPECT_EQ(dialog->cancelButton()->label(), "取消");
    EXPECT_LT(centreOf(dialog->cancelButton()).x(), centreOf(dialog->updateButton()).x());
  }
  h.tap({30, 30});  // outside the card
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), forced ? 1u : 0u);
}

namespace {
QJsonObject without(QJsonObject o, const char* key) {
  o.remove(key);
  return o;
}
QJsonObject with(QJsonObject o, const char* key, const QJsonValue& v) {
  o[key] = v;
  return o;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Update, UpdateConfigTest,
    ::testing::Values(
        ConfigCase{"optional", updateConfig("1.1.0", "0"), ConfigCase::Optional},
        ConfigCase{"forced_text", updateConfig("1.0.1", "1"), ConfigCase::Forced},
        ConfigCase{"forced_number_0", updateConfig("2.0.0", 0), ConfigCase::Forced},
        ConfigCase{"forced_absent", without(updateConfig("2.0.0", "0"), "forced"),
                   ConfigCase::Forced},
        ConfigCase{"older", updateConfig("0.9.0", "1"), ConfigCase::None},
        ConfigCase{"same", updateConfig("1.0.0", "1"), ConfigCase::None},
        ConfigCase{"fewer_parts", updateConfig("1.0", "1"), ConfigCase::None},
        ConfigCase{"no_contact", without(updateConfig("1.1.0", "0"), "contactUs"),
                   ConfigCase::None},
        ConfigCase{"info_not_text", with(updateConfig("1.1.0", "0"), "upgradeInfo_zh", 3),
                   ConfigCase::None},
        ConfigCase{"url_not_text", with(updateConfig("1.1.0", "0"), "updateUrl", QJsonValue()),
                   ConfigCase::None},
        ConfigCase{"version_not_text", with(updateConfig("1.1.0", "0"), "appVersion", 2),
                   ConfigCase::None}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Catches a check that offers an update after a failed request or unreadable configuration, or
// after the login screen it belongs to has gone.
TEST_F(UpdateFixture, NoOfferWithoutAnAnswerOrAScreen) {
  fake->enqueue("/getConfigAll", Fake::answer(R"({"code":500,"msg":"busy","data":null})", 200));
  AppForcedUpgradeData::checkUpgradeApp(context.get());
  h.advance(400);
  fake->enqueue("/getConfigAll", Fake::answer(R"({"code":200,"msg":"ok","data":"{not json"})"));
  AppForcedUpgradeData::checkUpgradeApp(context.get());
  h.advance(400);
  EXPECT_EQ(card(), nullptr);

  fake->enqueue("/getConfigAll",
                Fake::answer(configAnswer(updateConfig("9.0.0", "0")), 200, engine::Millis(100)));
  AppForcedUpgradeData::checkUpgradeApp(context.get());
  context.reset();
  h.advance(400);
  EXPECT_EQ(card(), nullptr);
  EXPECT_TRUE(AppForcedUpgradeData::isAppUpgrade()) << "the check itself still ran";
}

// Catches a cancel button that leaves the dialog up, or that starts a download.
TEST_F(UpdateFixture, CancelClosesTheDialog) {
  check(updateConfig("1.1.0", "0"));
  ASSERT_NE(card(), nullptr);
  h.tap(centreOf(card()->cancelButton()));
  h.advance(1000);
  EXPECT_EQ(card(), nullptr);
  EXPECT_TRUE(downloader->calls.empty());
}

// Catches the whole update path: the download starting 300 ms after the tap, into the Downloads
// folder under the archive's name; progress replacing the buttons and filling the bar; and the
// finished archive revealed (never opened) before the application quits.
TEST_F(UpdateFixture, UpdateDownloadsShowsProgressRevealsAndQuits) {
  check(updateConfig("1.1.0", "1"));
  ToastUpgradeFactory* dialog = card();
  ASSERT_NE(dialog, nullptr);
  h.tap(centreOf(dialog->updateButton()));
  h.advance(299);
  EXPECT_TRUE(downloader->calls.empty());
  h.advance(1);
  ASSERT_EQ(downloader->calls.size(), 1u);
  const auto& call = downloader->calls[0];
  EXPECT_EQ(call.url, QUrl("https://updates.test/zelvora_vantorq.zip"));
  EXPECT_EQ(call.target, target());
  EXPECT_EQ(h.app->dialogs().count(), 1u) << "the dialog stays open";

  call.progress(50, 200);
  EXPECT_EQ(dialog->area(), ToastUpgradeFactory::Area::Progress);
  EXPECT_EQ(dialog->progressText(), "25%");
  EXPECT_EQ(dialog->updateButton(), nullptr);
  EXPECT_DOUBLE_EQ(dialog->fillRect().width(), 120);
  EXPECT_DOUBLE_EQ(dialog->fillRect().left(), dialog->barRect().left());
  call.progress(199, 200);
  EXPECT_EQ(dialog->progressText(), "100%") << "99.5 shows as a whole number";
  EXPECT_TRUE(revealed.empty()) << "nothing is revealed before the file is complete";

  QFile file(target());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("PK");
  file.close();
  call.done({true, target(), 200, {}, {}});
  EXPECT_DOUBLE_EQ(MyConsts::appOtaProgress().get(), 100);
  ASSERT_EQ(revealed.size(), 1u);
  EXPECT_EQ(revealed[0], target());
  EXPECT_EQ(quits, 1);
}

// Catches an unknown archive size shown as a meaningless number instead of a running bar, and a
// failure that leaves that bar running with no way to try again.
TEST_F(UpdateFixture, UnknownSizeShowsARunningBar) {
  check(updateConfig("1.1.0", "0"));
  ToastUpgradeFactory* dialog = card();
  h.tap(centreOf(dialog->updateButton()));
  h.advance(300);
  ASSERT_EQ(downloader->calls.size(), 1u);
  downloader->calls[0].progress(4096, -1);
  EXPECT_EQ(dialog->area(), ToastUpgradeFactory::Area::Indeterminate);
  EXPECT_EQ(dialog->progressText(), "下载中…");
  const double before = dialog->fillRect().left();
  h.advance(350);
  EXPECT_NE(dialog->fillRect().left(), before) << "the bar sweeps";
  EXPECT_LT(dialog->fillRect().width(), dialog->barRect().width());

  downloader->calls[0].done({false, target(), 4096, "connection reset", {}});
  EXPECT_EQ(dialog->area(), ToastUpgradeFactory::Area::Buttons);
  EXPECT_TRUE(revealed.empty());
  EXPECT_EQ(quits, 0);
}

// Catches a failed download that is revealed anyway, hides the progress it reached, or blocks a
// new try when it failed before any progress.
TEST_F(UpdateFixture, FailedDownloadStopsWhereItWasOrOffersTheButtonsAgain) {
  check(updateConfig("1.1.0", "0"));
  ToastUpgradeFactory* dialog = card();
  h.tap(centreOf(dialog->updateButton()));
  h.advance(300);
  downloader->calls[0].done({false, target(), 0, "connection refused", {}});
  ASSERT_NE(dialog->updateButton(), nullptr);
  h.tap(centreOf(dialog->updateButton()));
  h.advance(300);
  ASSERT_EQ(downloader->calls.size(), 2u);
  downloader->calls[1].progress(40, 100);
  downloader->calls[1].done({false, target(), 40, "connection reset", {}});
  EXPECT_EQ(dialog->progressText(), "40%");
  EXPECT_TRUE(revealed.empty());
  EXPECT_EQ(quits, 0);
}

// Catches an archive address from the network that makes the download read a local file or use
// another protocol.
TEST_F(UpdateFixture, OnlyWebAddressesAreDownloaded) {
  for (const char* url : {"file:///etc/passwd", "ftp://updates.test/a.zip", "data:,PK",
                          "updates.test/a.zip", "http:///nohost.zip", ""}) {
    AppForcedUpgradeData::updateUrl() = url;
    AppForcedUpgradeData::downloadInApp();
    EXPECT_TRUE(downloader->calls.empty()) << url;
  }
  AppForcedUpgradeData::updateUrl() = "HTTPS://updates.test/a.zip";
  AppForcedUpgradeData::downloadInApp();
  EXPECT_EQ(downloader->calls.size(), 1u);
}

// Catches an archive fetched in the clear from another machine (anyone on the venue network can
// swap it), while the loopback and the operator's explicit opt-out still work.
TEST_F(UpdateFixture, PlainHttpOnlyOnTheLoopbackOrWhenAllowed) {
  AppForcedUpgradeData::updateUrl() = "http://updates.test/a.zip";
  AppForcedUpgradeData::downloadInApp();
  EXPECT_TRUE(downloader->calls.empty());
  AppForcedUpgradeData::updateUrl() = "http://127.0.0.1:18642/a.zip";
  AppForcedUpgradeData::downloadInApp();
  ASSERT_EQ(downloader->calls.size(), 1u);
  downloader->calls[0].done({false, target(), 0, "stopped", {}});
  h.context().settings().allowInsecureService = true;
  AppForcedUpgradeData::updateUrl() = "http://updates.test/a.zip";
  AppForcedUpgradeData::downloadInApp();
  EXPECT_EQ(downloader->calls.size(), 2u);
}

// Catches an archive that differs from the size or SHA-256 the update announced being offered
// (revealed) instead of removed, a matching one refused, and the SHA-256 missing from the
// dialog that names the saved file.
TEST_F(UpdateFixture, AnnouncedSizeAndChecksumAreChecked) {
  const QByteArray archive = "PK archive bytes";
  const QString sha =
      QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
  const QString otherSha(64, 'a');
  struct Case {
    const char* name;
    QJsonValue size;
    QJsonValue checksum;
    bool offered;
  };
  const Case cases[] = {
      {"nothing announced", QJsonValue(), QJsonValue(), true},
      {"both match", double(archive.size()), sha.toUpper(), true},
      {"size differs", double(archive.size() + 1), sha, false},
      {"checksum differs", double(archive.size()), otherSha, false},
      {"malformed fields are ignored", "big", "xyz", true},
  };
  revealResult = {false, {}, "no file manager"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject config = updateConfig("1.1.0", "0");
    if (!c.size.isNull()) config["updateSize"] = c.size;
    if (!c.checksum.isNull()) config["updateSha256"] = c.checksum;
    check(config);  // a dialog for each case, the newest on top
    ToastUpgradeFactory* dialog = card();
    ASSERT_NE(dialog, nullptr);
    revealed.clear();
    const std::size_t before = downloader->calls.size();
    AppForcedUpgradeData::downloadInApp();
    ASSERT_EQ(downloader->calls.size(), before + 1);
    QFile file(target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    downloader->calls.back().done({true, target(), archive.size(), {}, sha});
    EXPECT_EQ(revealed.size(), c.offered ? 1u : 0u);
    EXPECT_EQ(QFile::exists(target()), c.offered);
    if (c.offered) {
      EXPECT_TRUE(dialog->savedNote().contains("SHA-256: " + sha))
          << dialog->savedNote().toStdString();
    }
  }
}

// Catches two downloads racing into the same file when the button is tapped twice before the
// first bytes arrive.
TEST_F(UpdateFixture, TappingTwiceStartsOneDownload) {
  check(updateConfig("1.1.0", "1"));
  h.tap(centreOf(card()->updateButton()));
  h.advance(100);
  h.tap(centreOf(card()->updateButton()));
  h.advance(1000);
  EXPECT_EQ(downloader->calls.size(), 1u);
}

// Catches a reveal of a file that is not there, and quitting when the file manager could not
// show the archive (the operator would not find it).
TEST_F(UpdateFixture, NoQuitWithoutTheArchiveShown) {
  AppForcedUpgradeData::updateUrl() = "https://updates.test/zelvora_vantorq.zip";
  AppForcedUpgradeData::downloadInApp();
  downloader->calls[0].done({true, target(), 10, {}, {}});
  EXPECT_TRUE(revealed.empty());
  EXPECT_EQ(quits, 0);

  QFile file(target());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  revealResult = {false, "folder", "no file manager answered"};
  AppForcedUpgradeData::downloadInApp();
  ASSERT_EQ(downloader->calls.size(), 2u);
  downloader->calls[1].done({true, target(), 10, {}, {}});
  EXPECT_EQ(revealed.size(), 1u);
  EXPECT_EQ(quits, 0);
}

// Catches a finished download that nothing can reveal (a bare X server) leaving a forced dialog
// stuck at 100 % with no way out, or not telling where the archive was saved.
TEST_F(UpdateFixture, UnrevealedArchiveIsNamedAndTheDialogCanBeClosed) {
  revealResult = {false, {}, "no file manager or folder opener answered"};
  check(updateConfig("1.1.0", "1"));
  ToastUpgradeFactory* dialog = card();
  ASSERT_NE(dialog, nullptr);
  h.tap(centreOf(dialog->updateButton()));
  h.advance(300);
  ASSERT_EQ(downloader->calls.size(), 1u);
  QFile file(target());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("PK");
  file.close();
  downloader->calls[0].progress(2, 2);
  downloader->calls[0].done({true, target(), 2, {}, {}});
  EXPECT_EQ(quits, 0);
  ASSERT_EQ(card(), dialog);
  EXPECT_EQ(dialog->area(), ToastUpgradeFactory::Area::Saved);
  EXPECT_TRUE(dialog->savedNote().contains(target())) << dialog->savedNote().toStdString();
  ASSERT_NE(dialog->closeButton(), nullptr);
  h.tap(centreOf(dialog->closeButton()));
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
  EXPECT_EQ(quits, 0);
}
