// Pictures of the login screen's dialogs at 1920 × 1080, saved under <build>/screens/ for a person
// to look at; the checks read a few pixels that show the card is really drawn where it belongs.
#include <QDir>

#include "app/pages/user_qrcode_login_page.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/toast_factory.h"
#include "app/untils/toast_upgrade_factory.h"
#include "login_fixture.h"

using namespace login_tests;

namespace {

QImage shot(testing_support::AppHarness& h, const QString& name) {
  const QImage image = h.grab();
  QDir().mkpath(ZV_BINARY_DIR "/screens");
  image.save(ZV_BINARY_DIR "/screens/" + name);
  return image;
}

bool near(QColor a, QColor b, int tolerance = 12) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray upgradeConfig(const QString& forced) {
  return configAnswer(QJsonObject{{"appVersion", "1.1.0"},
                                  {"forced", forced},
                                  {"updateUrl", "http://updates.test/zelvora_vantorq.zip"},
                                  {"iosUrl", ""},
                                  {"upgradeInfo_zh", "更新"},
                                  {"upgradeInfo_en", "Update"},
                                  {"contactUs", "desk"}});
}

class ScreensTest : public LoginFixture {};

}  // namespace

// Catches a permission card drawn off-centre, without its white plate, or without the dimming
// barrier over the login screen.
TEST_F(ScreensTest, RefusedPermissionDialog) {
  fake->enqueue("/getConfigAll", Fake::answer(configAnswer(QJsonObject{{"allowLogin", "0"}})));
  h.app->start();
  h.advance(1000);
  auto* card = topDialog<ToastFactory>();
  ASSERT_NE(card, nullptr);
  const QImage image = shot(h, "login_refused_permission.png");
  const QRectF plate = card->sceneBoundingRect();
  EXPECT_NEAR(plate.center().x(), 960, 1);
  EXPECT_NEAR(plate.center().y(), 540, 1);
  EXPECT_TRUE(near(image.pixelColor(plate.center().x(), plate.top() + 20), Qt::white));
  const QColor corner = image.pixelColor(5, 1075);
  EXPECT_LT(corner.lightness(), 120) << "the barrier dims the screen";
}

// Catches an update dialog whose buttons or progress bar are not drawn: the forced card first
// shows the one purple button, then the filled part of the bar in its blue.
TEST_F(ScreensTest, UpdateDialogWithButtonsThenProgress) {
  fake->enqueue("/getConfigAll", Fake::answer(configAnswer(QJsonObject{{"allowLogin", "0"}})));
  fake->enqueue("/getConfigAll", Fake::answer(upgradeConfig("1")));
  h.app->start();
  h.advance(400);
  MyConsts::closeDialog();  // the permission card
  h.advance(1400);
  auto* card = topDialog<ToastUpgradeFactory>();
  ASSERT_NE(card, nullptr);
  QImage image = shot(h, "update_dialog.png");
  QGraphicsItem* update = card->updateButton();
  ASSERT_NE(update, nullptr);
  const QPointF button = update->mapToScene(update->boundingRect().center() + QPointF(0, 30));
  EXPECT_TRUE(near(image.pixelColor(button.toPoint()), QColor(0x81, 0x5C, 0xEC), 40))
      << "the purple button";

  MyConsts::appOtaProgress().set(62);
  image = shot(h, "update_dialog_progress.png");
  const QPointF filled = card->mapToScene(card->fillRect().center());
  const QPointF empty =
      card->mapToScene(card->barRect().right() - 30, card->barRect().center().y());
  EXPECT_TRUE(near(image.pixelColor(filled.toPoint()), QColor(0x18, 0x35, 0x77)));
  EXPECT_TRUE(near(image.pixelColor(empty.toPoint()), QColor(0xF1, 0xF1, 0xF1)));
  MyConsts::appOtaProgress().set(0);
}
