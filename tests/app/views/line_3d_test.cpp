#include "app/pages/parts/line_3d.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <cmath>

#include "support/qt_app.h"

using Layer = Line3D::Layer;

namespace {

struct Line3DTest : ::testing::Test, testing_support::WithQtApp {};

const char* name(Layer l) {
  static const char* names[] = {"Front", "Back", "Side0", "Side1", "Side2", "Side3"};
  return names[int(l)];
}

}  // namespace

// Catches a boundary on the wrong side (< vs <=), the y-angle ignored when the x-angle is 0, and
// a face left visible behind the other one.
TEST_F(Line3DTest, ShowsTheFaceTheAngleCallsFor) {
  const double halfPi = M_PI / 2;
  struct Case {
    double x, y;
    Layer face;
  };
  const Case cases[] = {
      {0, 0, Layer::Front},
      {M_PI, 0, Layer::Back},
      {M_PI, 1.3, Layer::Back},
      {halfPi, 0, Layer::Back},
      {std::nextafter(halfPi, 0.0), 0, Layer::Front},
      {std::nextafter(3 * halfPi, 0.0), 0, Layer::Back},
      {3 * halfPi, 0, Layer::Front},
      {6.2, 0, Layer::Front},
      {0, M_PI, Layer::Back},  // only the y-angle turns
      {0, std::nextafter(halfPi, 0.0), Layer::Front},
      {0, halfPi, Layer::Back},
  };
  for (const Case& c : cases) {
    auto* front = new QGraphicsRectItem(0, 0, 500, 45);
    auto* back = new QGraphicsRectItem(0, 0, 500, 45);
    Line3D box(500, 45, 10, c.x, c.y, front, back);
    EXPECT_EQ(box.visibleFace(), c.face) << c.x << "," << c.y;
    EXPECT_EQ(front->isVisible(), c.face == Layer::Front) << c.x << "," << c.y;
    EXPECT_EQ(back->isVisible(), c.face == Layer::Back) << c.x << "," << c.y;
  }
}

// Catches a row of the layering table swapped or shifted, and the top layer chosen by the wrong
// sign.
TEST_F(Line3DTest, LayeringTable) {
  const double q = M_PI / 4;
  struct Case {
    double angle;
    Layer first, second, third;
  };
  const Case cases[] = {{0, Layer::Side1, Layer::Front, Layer::Side2},
                        {0.5 * q, Layer::Side1, Layer::Front, Layer::Side0},
                        {q, Layer::Front, Layer::Side1, Layer::Side0},
                        {2 * q, Layer::Back, Layer::Side1, Layer::Side0},
                        {3 * q, Layer::Side1, Layer::Back, Layer::Side0},
                        {4 * q, Layer::Side3, Layer::Back, Layer::Side0},
                        {5 * q, Layer::Back, Layer::Side3, Layer::Side0},
                        {6 * q, Layer::Front, Layer::Side3, Layer::Side0},
                        {7 * q, Layer::Side3, Layer::Front, Layer::Side0},
                        {-0.1, Layer::Side1, Layer::Front, Layer::Side2}};
  for (const Case& c : cases) {
    const auto layers = Line3D::layersFor(c.angle, 0);
    EXPECT_STREQ(name(layers[0]), name(c.first)) << c.angle;
    EXPECT_STREQ(name(layers[1]), name(c.second)) << c.angle;
    EXPECT_STREQ(name(layers[2]), name(c.third)) << c.angle;
  }
  // -0.1 is not 0, so it decides; a y-angle only decides when the x-angle is exactly 0.
  EXPECT_EQ(Line3D::layeringAngle(0, 2.0), 2.0);
  EXPECT_EQ(Line3D::layeringAngle(-0.1, 2.0), -0.1);
}

// Catches a side index outside 0–3 accepted, or an error text other than "Invalid side: N".
TEST_F(Line3DTest, InvalidSideIsAnError) {
  for (int side : {4, -1, 17}) {
    try {
      Line3D::sidePanel(side, 500, 45, 10);
      ADD_FAILURE() << "side " << side << " accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid side: " + std::to_string(side));
    }
  }
  EXPECT_EQ(Line3D::sidePanel(0, 500, 45, 10).size, QSizeF(500, 10));
  EXPECT_EQ(Line3D::sidePanel(3, 500, 45, 10).size, QSizeF(10, 45));
}

// Catches Qt's own axis rotation (eye distance 1024) used instead of the 0.001 perspective entry,
// the rotations applied in the wrong order, and a turn about the corner instead of the centre.
TEST_F(Line3DTest, PerspectiveMatrixByHand) {
  const QMatrix4x4 m = Line3D::boxMatrix(0, 0);
  QMatrix4x4 expected;
  expected(3, 2) = 0.001f;
  EXPECT_EQ(m, expected);

  // Box 400 × 200 without depth: its top-right corner is (200, -100) from the centre.
  Line3D box(400, 200, 0, M_PI / 3, 0, nullptr, nullptr);
  const QPointF corner = box.faceTransform(Layer::Front).map(QPointF(400, 0));
  EXPECT_NEAR(corner.x(), 200 + 218.9627, 1e-3);
  EXPECT_NEAR(corner.y(), 100 - 54.7407, 1e-3);
  QTransform qtOwn;
  qtOwn.translate(200, 100).rotateRadians(M_PI / 3, Qt::XAxis).translate(-200, -100);
  EXPECT_GT(QLineF(qtOwn.map(QPointF(400, 0)), corner).length(), 1.0);
  const QPointF centre = box.faceTransform(Layer::Front).map(QPointF(200, 100));
  EXPECT_NEAR(centre.x(), 200, 1e-3);
  EXPECT_NEAR(centre.y(), 100, 1e-3);

  const QPointF both = Line3D::project(Line3D::boxMatrix(0.5, 0.8)).map(QPointF(200, -100));
  EXPECT_NEAR(both.x(), 168.6636, 1e-3);
  EXPECT_NEAR(both.y(), -22.9674, 1e-3);
}

// Catches the faces moved the wrong way along the viewing axis: the front face sits nearer the
// viewer, so at rest it is drawn slightly larger than the box.
TEST_F(Line3DTest, FrontFaceIsNearerTheViewer) {
  Line3D box(500, 45, 10, 0, 0, nullptr, nullptr);
  const QPointF corner = box.faceTransform(Layer::Front).map(QPointF(0, 0));
  EXPECT_NEAR(corner.x(), 250 - 250 / 0.995, 1e-3);
  EXPECT_NEAR(corner.y(), 22.5 - 22.5 / 0.995, 1e-3);
}
