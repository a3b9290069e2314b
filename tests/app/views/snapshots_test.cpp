#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsRectItem>

#include "app/untils/big_purple_btn.h"
#include "app/untils/img_toast_factory.h"
#include "app/untils/my_consts.h"
#include "app/untils/toast_factory.h"
#include "support/app_harness.h"

using testing_support::AppHarness;

namespace {

/// Saves `image` under the build tree for a person to look at; returns the path.
QString save(const QImage& image, const QString& name) {
  const QString dir = QStringLiteral(ZV_BINARY_DIR) + "/views_shots";
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  image.save(path);
  return path;
}

/// The dark broadcast backdrop the cards are shown over.
void addBackdrop(QGraphicsScene& scene) {
  auto* bg = new QGraphicsRectItem(0, 0, 1920, 1080);
  bg->setBrush(QColor(0xFF0B1020));
  bg->setPen(Qt::NoPen);
  bg->setZValue(-10);
  scene.addItem(bg);
}

bool near(QRgb a, QRgb b, int tolerance = 24) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// Catches a card or button that paints nothing, the wrong colours, or off-centre: the message card
// is white on the dimmed backdrop and its button plate purple.
TEST(Snapshots, MessageCardOverTheBackdrop) {
  AppHarness h;
  addBackdrop(h.scene());
  auto* card = new ToastFactory("比赛二维码信息不正确\n请重新扫描", "知道了", {});
  MyConsts::showDialog(card);
  h.advance(400);
  const QImage shot = h.grab();
  save(shot, "toast_factory");
  const QPointF cardCorner = card->mapToScene(QPointF(80, 20));
  EXPECT_TRUE(near(shot.pixel(cardCorner.toPoint()), 0xFFFFFFFF));
  const QPointF plate = card->button().mapToScene(QPointF(60, 50));
  EXPECT_TRUE(near(shot.pixel(plate.toPoint()), BigPurpleBtn::kPurple));
  EXPECT_NEAR(card->mapToScene(card->boundingRect().center()).x(), 960, 1);
}

// Catches the contact card painting nothing or outside its rounded panel.
TEST(Snapshots, ContactPictureCard) {
  AppHarness h;
  addBackdrop(h.scene());
  auto* card = new ImgToastFactory({});
  MyConsts::showDialog(card);
  h.advance(400);
  const QImage shot = h.grab();
  save(shot, "img_toast_factory");
  const QRgb backdrop = shot.pixel(5, 5);
  EXPECT_FALSE(near(shot.pixel(card->mapToScene(QPointF(500, 249)).toPoint()), backdrop));
  // The rounded corner leaves the dimmed backdrop showing.
  EXPECT_TRUE(near(shot.pixel(card->mapToScene(QPointF(3, 3)).toPoint()), backdrop));
}
