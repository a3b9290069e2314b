#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>

#include "app/ui/asset_image.h"
#include "app/ui/fitted_background.h"

// Named, not anonymous: the test files of a folder are compiled in batches.
namespace fitted_background_shots {

const QString kPicture = QStringLiteral("assets/images/bg01.jpg");  // 1920 × 1080

bool near(QRgb a, QRgb b, int tolerance = 12) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage render(QGraphicsScene& scene, QSizeF view) {
  QImage image(view.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);  // what a missing fill would leave
  QPainter painter(&image);
  scene.render(&painter, QRectF(QPointF(0, 0), view), QRectF(QPointF(0, 0), view));
  return image;
}

// Catches a background stretched to the view's height, placed at the wrong height, or leaving
// the view bare (white here) where the picture does not reach: the picture keeps its shape at the
// view's width, black fills the rest.
TEST(FittedBackground, FitsTheWidthAndFillsTheRestBlack) {
  const QImage picture = assetImage(kPicture);
  ASSERT_EQ(picture.size(), QSize(1920, 1080));
  struct Case {
    const char* name;
    FittedBackground::Align align;
    QSizeF view;
    QRectF expected;
  };
  const Case cases[] = {
      {"design canvas", FittedBackground::Align::Top, {1920, 1080}, {0, 0, 1920, 1080}},
      {"taller view, top", FittedBackground::Align::Top, {1920, 1400}, {0, 0, 1920, 1080}},
      {"taller view, centred", FittedBackground::Align::Centre, {1920, 1400}, {0, 160, 1920, 1080}},
      {"shorter view, top", FittedBackground::Align::Top, {1920, 900}, {0, 0, 1920, 1080}},
      {"narrower view", FittedBackground::Align::Top, {960, 800}, {0, 0, 960, 540}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QGraphicsScene scene;
    auto* bg = new FittedBackground(kPicture, nullptr, c.align);
    scene.addItem(bg);
    bg->setViewSize(c.view);
    EXPECT_EQ(bg->boundingRect(), QRectF(QPointF(0, 0), c.view));
    EXPECT_EQ(bg->pictureRect(), c.expected);
    const QImage shot = render(scene, c.view);
    // At the picture's own width its pixels land one to one where it lies.
    if (c.expected.width() == picture.width())
      for (QPointF at :
           {QPointF(5, c.expected.top() + 5), QPointF(c.view.width() / 2, c.view.height() / 2)}) {
        if (!c.expected.contains(at)) continue;
        const QPoint source = (at - c.expected.topLeft()).toPoint();
        EXPECT_TRUE(near(shot.pixel(at.toPoint()), picture.pixel(source)))
            << at.x() << "," << at.y();
      }
    for (int y : {0, int(c.view.height()) - 1}) {
      if (!c.expected.contains(QPointF(5, y + 0.5))) {
        EXPECT_EQ(shot.pixel(5, y), qRgb(0, 0, 0)) << "bare row " << y;
      }
    }
  }
}

// Catches a background drawn over its screen: a screen's own painting (the top board's medals)
// shows on top of it.
TEST(FittedBackground, StacksBehindTheScreenThatOwnsIt) {
  QGraphicsScene scene;
  auto* screen = new QGraphicsRectItem(0, 0, 100, 100);
  screen->setBrush(Qt::red);
  screen->setPen(Qt::NoPen);
  scene.addItem(screen);
  new FittedBackground(kPicture, screen);
  const QImage shot = render(scene, {1920, 1080});
  EXPECT_EQ(shot.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_NE(shot.pixel(500, 500), qRgb(255, 255, 255));
}

// Without its picture the view is black, not left bare.
TEST(FittedBackground, MissingPictureLeavesABlackView) {
  QGraphicsScene scene;
  auto* bg = new FittedBackground(QStringLiteral("assets/images/no_such_picture.png"));
  scene.addItem(bg);
  EXPECT_TRUE(bg->pictureRect().isEmpty());
  const QImage shot = render(scene, {1920, 1080});
  EXPECT_EQ(shot.pixel(960, 540), qRgb(0, 0, 0));
}

}  // namespace fitted_background_shots
