#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>

#include "app/ui/rounded_clip.h"

// Named, not anonymous: the test files of a folder are compiled in batches.
namespace rounded_clip_shots {

QImage render(QGraphicsScene& scene, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
  return image;
}

/// A red square over all of `parent`'s 100 × 100 (an avatar's picture).
void fillWithRed(QGraphicsItem* parent) {
  auto* child = new QGraphicsRectItem(0, 0, 100, 100, parent);
  child->setBrush(Qt::red);
  child->setPen(Qt::NoPen);
}

// Catches an avatar drawn square (not clipped) or clipped to the wrong corner: what is put in the
// clip shows inside its rounded shape and not in its corners; with a ground colour the corner of
// the square stays bare and the ground shows where no child covers it.
TEST(RoundedClip, ClipsItsChildrenToTheRoundedShape) {
  QGraphicsScene scene;
  auto* clip = new RoundedClip(QSizeF(100, 100), 30);
  scene.addItem(clip);
  fillWithRed(clip);
  const QImage shot = render(scene, QSize(100, 100));
  EXPECT_EQ(shot.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(50, 1), qRgb(255, 0, 0)) << "the straight edge is not cut";
  for (QPoint corner : {QPoint(1, 1), QPoint(98, 1), QPoint(1, 98), QPoint(98, 98)})
    EXPECT_EQ(shot.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
}

TEST(RoundedClip, GroundShowsUnderAnEmptySquare) {
  QGraphicsScene scene;
  auto* clip = new RoundedClip(QSizeF(100, 100), 30);
  clip->setGround(QColor(0xFFE3E3E3));
  scene.addItem(clip);
  const QImage shot = render(scene, QSize(100, 100));
  EXPECT_EQ(shot.pixel(50, 50), qRgb(0xE3, 0xE3, 0xE3));
  EXPECT_EQ(shot.pixel(1, 1), qRgb(255, 255, 255));
}

// The painter form: the drawing is clipped the same way and the painter's clip is given back, so
// what the view paints after the avatar is not cut.
TEST(RoundedClip, PainterFormClipsAndRestores) {
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  drawClippedRounded(p, QRectF(0, 0, 100, 100), 30,
                     [](QPainter& q) { q.fillRect(QRectF(0, 0, 100, 100), Qt::red); });
  EXPECT_FALSE(p.hasClipping());
  p.fillRect(QRectF(90, 90, 10, 10), Qt::blue);
  p.end();
  EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(98, 98), qRgb(0, 0, 255));
}

}  // namespace rounded_clip_shots
