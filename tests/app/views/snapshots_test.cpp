#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QGraphicsRectItem>

#include "app/models/data_model.h"
#include "app/models/vos/user_title_vo.h"
#include "app/pages/parts/line_3d.h"
#include "app/pages/parts/title_card_swiper.h"
#include "app/pages/parts/tittle_image.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/img_toast_factory.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "app/untils/toast_factory.h"
#include "engine/ui/image_loader.h"
#include "support/app_harness.h"
#include "support/pictures.h"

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

/// Share of the pixels of `rect` that differ from `ground`.
double inkShare(const QImage& image, const QRect& rect, QRgb ground) {
  int ink = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      ink += near(image.pixel(x, y), ground) ? 0 : 1;
  return double(ink) / (rect.width() * rect.height());
}

}  // namespace

// Catches a card or button that paints nothing, the wrong colours, or off-centre: the message card
// is white on the dimmed backdrop and its button plate purple.
TEST(Snapshots, MessageCardOverTheBackdrop) {
  AppHarness h;
  addBackdrop(h.scene());
  auto* card = new ToastFactory(h.scheduler, "比赛二维码信息不正确\n请重新扫描", "知道了", {});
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

namespace {

/// A row face as the boards draw it: a black rounded panel with a purple name box.
class RowFace : public QGraphicsItem {
 public:
  explicit RowFace(QString text) : text_(std::move(text)) {}
  QRectF boundingRect() const override { return {0, 0, 500, 45}; }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    p->drawRoundedRect(QRectF(0, 0, 490, 45), 10, 10);
    p->setBrush(QColor(BigPurpleBtn::kPurple));
    p->drawRoundedRect(QRectF(0, 0, 195, 45), 10, 10);
    p->setPen(Qt::white);
    p->drawText(QRectF(45, 0, 150, 45), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

// Catches a carousel that paints nothing, a competition card whose picture never arrives, and
// pages drawn outside the carousel's area; the two pages are saved for a look.
TEST(Snapshots, TitleCarouselBothPages) {
  AppHarness h;
  addBackdrop(h.scene());
  const QByteArray picture = testing_support::pngBytes(QColor(0xFF2B6CB0), QSize(271, 212));
  h.context().setImageLoader(std::make_shared<engine::ImageLoader>(
      h.scheduler,
      [picture](const QUrl&, engine::ImageLoader::FetchDone done) {
        done({true, picture, {}});
      },
      engine::ImageLoader::Options{}));
  auto record = std::make_shared<UserTitleVo>();
  record->name = "KORVEN 春季大奖赛 · 北区公开赛总决赛";
  record->competitionTimeText = "2024.05.18";
  record->competitionAddress = "杭州 · 滨江飞行场";
  record->image = "http://standin/title.png";
  auto* swiper = new TitleCardSwiper(h.kit());
  swiper->setPos(30, 20);
  h.scene().addItem(swiper);
  // The detail arrives while the carousel is on screen: the card and its picture are built under
  // a parent already in the scene, as on the boards.
  DataModel::titleVo() = record;

  const QImage first = h.grab();
  save(first, "title_carousel_page0");
  const QRgb backdrop = first.pixel(1900, 1060);
  EXPECT_GT(inkShare(first, QRect(60, 20, 1083, 270), backdrop), 0.1);  // the title picture
  EXPECT_EQ(inkShare(first, QRect(30 + 1143 + 10, 20, 600, 270), backdrop), 0);

  h.advance(11000);
  ASSERT_NE(swiper->card(), nullptr);
  for (int i = 0; i < 20 && swiper->card()->picture().state() == NetwordImg::State::Loading; ++i) {
    h.scheduler.runPending();
    h.scheduler.waitForPosted(std::chrono::seconds(1));
  }
  ASSERT_EQ(swiper->card()->picture().state(), NetwordImg::State::Loaded);
  const QImage second = h.grab();
  save(second, "title_carousel_page1");
  const QPointF inPicture = swiper->card()->picture().mapToScene(QPointF(100, 100));
  EXPECT_TRUE(near(second.pixel(inPicture.toPoint()), 0xFF2B6CB0));
  DataModel::titleVo().reset();
}

// Catches a turning row drawn flat, upside down at rest, or with both faces at once; saves rows
// at several angles for a look.
TEST(Snapshots, TurningRows) {
  AppHarness h;
  addBackdrop(h.scene());
  const double angles[] = {0, 0.6, 1.2, 1.7, 2.6, M_PI};
  std::vector<Line3D*> rows;
  for (int i = 0; i < 6; ++i) {
    auto* row = new Line3D(500, 45, 10, angles[i], 0, new RowFace("PILOT " + QString::number(i)),
                           new RowFace(""));
    row->setPos(700, 200 + i * 100);
    h.scene().addItem(row);
    rows.push_back(row);
  }
  const QImage shot = h.grab();
  save(shot, "line_3d_rows");
  // At rest the whole 490-wide panel shows; near a quarter turn it is squeezed to a sliver.
  EXPECT_FALSE(near(shot.pixel(700 + 400, 200 + 22), shot.pixel(1900, 1060)));
  EXPECT_TRUE(near(shot.pixel(700 + 250, 500 + 2), shot.pixel(1900, 1060)));
}
