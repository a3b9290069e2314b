#include "app/ui/face_picture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "app/pages/parts/line_3d.h"
#include "support/qt_app.h"

namespace {

constexpr QSizeF kFace(500, 45);

/// A card face with detail everywhere: stripes across, a bar down each side and a filled block,
/// so a misplaced or stretched strip shows in the comparison.
void paintCard(QPainter& p) {
  p.fillRect(QRectF(QPointF(0, 0), kFace), QColor(40, 0, 90));
  for (int x = 0; x < 500; x += 25) p.fillRect(QRectF(x, 0, 6, 45), QColor(250, 200, 0));
  p.fillRect(QRectF(0, 0, 10, 45), Qt::white);
  p.fillRect(QRectF(490, 0, 10, 45), Qt::white);
  p.fillRect(QRectF(200, 10, 100, 25), QColor(0, 180, 255));
}

/// `face` drawn by `draw` under the transform of a card turned by `angle` about the given axis.
QImage render(double angle, bool aboutX, const std::function<void(QPainter&)>& draw) {
  QImage out(700, 200, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::black);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  Line3D box(kFace.width(), kFace.height(), 10, aboutX ? angle : 0, aboutX ? 0 : angle, nullptr,
             nullptr);
  p.setTransform(box.faceTransform(Line3D::Layer::Front) * QTransform::fromTranslate(100, 70));
  draw(p);
  return out;
}

/// Mean absolute difference per channel, 0–255.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
             std::abs(qBlue(pa[x]) - qBlue(pb[x]));
  }
  return sum / (3.0 * a.width() * a.height());
}

struct FacePictureTest : ::testing::Test, testing_support::WithQtApp {};

}  // namespace

// Catches a strip drawing that leaves gaps between strips, stretches them, slants the edges the
// wrong way or misplaces the card: at each angle of a turn about either axis the picture must
// look like the card painted directly under the true perspective.
TEST_F(FacePictureTest, TurnedPictureMatchesTheCardPaintedInPerspective) {
  for (bool aboutX : {true, false}) {
    for (double angle : {0.0, 0.3, 0.8, 1.2, 1.5, M_PI - 0.4, M_PI + 0.4}) {
      SCOPED_TRACE(testing::Message() << (aboutX ? "x " : "y ") << angle);
      FacePicture picture;
      const QImage direct = render(angle, aboutX, [](QPainter& p) { paintCard(p); });
      const QImage cached = render(angle, aboutX, [&](QPainter& p) {
        picture.draw(p, kFace, [](QPainter& q) { paintCard(q); });
      });
      EXPECT_LT(meanDifference(direct, cached), 1.5);
    }
  }
}

// Catches a picture painted again every frame (the cost the picture exists to save), or one that
// keeps showing old content after the face changed or the window was scaled.
TEST_F(FacePictureTest, PaintsAgainOnlyWhenOutdatedOrRescaledAtRest) {
  FacePicture picture;
  int paints = 0;
  const auto frame = [&](double angle, double viewScale) {
    render(angle, true, [&](QPainter& p) {
      p.setTransform(QTransform::fromScale(viewScale, viewScale), true);
      picture.draw(p, kFace, [&](QPainter& q) {
        ++paints;
        paintCard(q);
      });
    });
  };
  frame(0, 1);
  EXPECT_EQ(paints, 1);
  for (double angle = 0; angle < M_PI; angle += 0.1) frame(angle, 1);
  EXPECT_EQ(paints, 1) << "turning maps the picture it has";
  picture.invalidate();
  frame(0.5, 1);
  EXPECT_EQ(paints, 2) << "a changed face is painted again, even mid-turn";
  frame(0, 0.75);
  EXPECT_EQ(paints, 3) << "a new window scale at rest paints at that scale";
  EXPECT_NEAR(picture.scale(), 0.75 / 0.995, 1e-6);
}

// Catches a card at rest that is filtered (blurred) instead of copied pixel for pixel.
TEST_F(FacePictureTest, CardAtRestIsCopiedPixelForPixel) {
  FacePicture picture;
  QImage out(600, 100, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::black);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  p.translate(20, 30);
  picture.draw(p, kFace, [](QPainter& q) { paintCard(q); });
  p.end();
  // The first yellow stripe spans x 0–6 of the face, behind the white side bar; the second one
  // starts at 25: its edge is one sharp step.
  EXPECT_EQ(out.pixelColor(20 + 24, 50), QColor(40, 0, 90));
  EXPECT_EQ(out.pixelColor(20 + 25, 50), QColor(250, 200, 0));
  EXPECT_EQ(picture.scale(), 1.0);
}
