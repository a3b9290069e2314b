/*
 * Projects two flat items as the faces of a turning box and shows one of them at a time. Each face
 * sits in its own holder, so the box sets transform, visibility and stacking there and leaves the
 * item's own settings alone. A change of angle goes through relayout(), which learns from
 * layersFor() which face is up and gives that face's holder the matrix built on boxMatrix() and
 * flattened by project().
 */
#include "app/pages/parts/line_3d.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

/// A holder that draws nothing and carries one face's transform.
class FaceHolder : public QGraphicsItem {
 public:
  // The flag stops painting of the holder itself only; its child items are still drawn.
  explicit FaceHolder(QGraphicsItem* parent) : QGraphicsItem(parent) { setFlag(ItemHasNoContents); }
  QRectF boundingRect() const override { return {}; }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

QMatrix4x4 rotationX(double a) {
  const float c = float(std::cos(a)), s = float(std::sin(a));
  return QMatrix4x4(1, 0, 0, 0,   //
                    0, c, -s, 0,  //
                    0, s, c, 0,   //
                    0, 0, 0, 1);
}

QMatrix4x4 rotationY(double a) {
  const float c = float(std::cos(a)), s = float(std::sin(a));
  return QMatrix4x4(c, 0, s, 0,   //
                    0, 1, 0, 0,   //
                    -s, 0, c, 0,  //
                    0, 0, 0, 1);
}

QMatrix4x4 translation(double x, double y, double z) {
  QMatrix4x4 m;
  m.translate(float(x), float(y), float(z));
  return m;
}

}  // namespace

Line3D::Line3D(double width, double height, double depth, double xAngle, double yAngle,
               QGraphicsItem* front, QGraphicsItem* back, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      width_(width),
      height_(height),
      depth_(depth),
      xAngle_(xAngle),
      yAngle_(yAngle),
      front_(front),
      back_(back),
      frontHolder_(new FaceHolder(this)),
      backHolder_(new FaceHolder(this)) {
  setFlag(ItemHasNoContents);  // only the faces draw
  if (front_) front_->setParentItem(frontHolder_);
  if (back_) back_->setParentItem(backHolder_);
  relayout();
}

void Line3D::setAngles(double xAngle, double yAngle) {
  if (xAngle == xAngle_ && yAngle == yAngle_) return;
  xAngle_ = xAngle;
  yAngle_ = yAngle;
  relayout();
}

double Line3D::layeringAngle(double xAngle, double yAngle) {
  // The comparison is exact: (0, 2.0) layers by 2.0, but (0.01, 2.0) by 0.01.
  return xAngle != 0 ? xAngle : yAngle;
}

std::array<Line3D::Layer, 3> Line3D::layersFor(double xAngle, double yAngle) {
  const double t = layeringAngle(xAngle, yAngle);
  // The table spans one turn in eighths and does not wrap: a negative angle takes the first row,
  // and 7π/4 or more the last. An angle of 2.0 lies between 2q (1.571) and 3q (2.356), so Back is
  // the face; Front returns from 6q on.
  constexpr double q = M_PI / 4;
  Layer first, second;
  if (t < q) {
    first = Layer::Side1, second = Layer::Front;
  } else if (t < 2 * q) {
    first = Layer::Front, second = Layer::Side1;
  } else if (t < 3 * q) {
    first = Layer::Back, second = Layer::Side1;
  } else if (t < 4 * q) {
    first = Layer::Side1, second = Layer::Back;
  } else if (t < 5 * q) {
    first = Layer::Side3, second = Layer::Back;
  } else if (t < 6 * q) {
    first = Layer::Back, second = Layer::Side3;
  } else if (t < 7 * q) {
    first = Layer::Front, second = Layer::Side3;
  } else {
    first = Layer::Side3, second = Layer::Front;
  }
  return {first, second, t > 0 ? Layer::Side0 : Layer::Side2};
}

Line3D::SidePanel Line3D::sidePanel(int side, double width, double height, double depth) {
  // Each panel is a flat rectangle about the origin, turned a quarter and then moved out by half
  // the box: for width 400, side 1 stands at x = 200.
  switch (side) {
    case 0:
      return {QSizeF(width, depth), translation(0, -height / 2, 0) * rotationX(M_PI / 2)};
    case 1:
      return {QSizeF(depth, height), translation(width / 2, 0, 0) * rotationY(M_PI / 2)};
    case 2:
      return {QSizeF(width, depth), translation(0, height / 2, 0) * rotationX(M_PI / 2)};
    case 3:
      return {QSizeF(depth, height), translation(-width / 2, 0, 0) * rotationY(M_PI / 2)};
    default:
      throw std::out_of_range("Invalid side: " + std::to_string(side));
  }
}

QMatrix4x4 Line3D::boxMatrix(double xAngle, double yAngle) {
  QMatrix4x4 m;
  // This makes W = 1 + 0.001 · z, with z taken after the turn because the rotations stand to the
  // right. A point at z = 100 gets W = 1.1 and is drawn nearer the centre, so larger z means
  // farther away.
  m(3, 2) = float(kPerspective);
  return m * rotationX(xAngle) * rotationY(yAngle);
}

QTransform Line3D::project(const QMatrix4x4& m) {
  // A point (x, y, 0, 1) maps to (X, Y, Z, W); the plane's image is (X/W, Y/W), so only the
  // columns of x, y and w and the rows of X, Y and W matter. QTransform is row-vector based, so
  // its rows are the matrix's columns.
  return QTransform(m(0, 0), m(1, 0), m(3, 0),  //
                    m(0, 1), m(1, 1), m(3, 1),  //
                    m(0, 3), m(1, 3), m(3, 3));
}

Line3D::Layer Line3D::visibleFace() const {
  for (Layer l : layersFor(xAngle_, yAngle_))
    if (l == Layer::Front || l == Layer::Back) return l;
  return Layer::Front;  // every row of the table holds one face
}

QTransform Line3D::faceTransform(Layer face) const {
  // The front lies at negative z, the viewer's side: unturned with depth 20 its W is 0.99, so it
  // is drawn about 1% larger than its size.
  const double z = face == Layer::Back ? depth_ / 2 : -depth_ / 2;
  // Face coordinates have their origin at the top-left corner; the box turns about its centre.
  const QMatrix4x4 m = translation(width_ / 2, height_ / 2, 0) * boxMatrix(xAngle_, yAngle_) *
                       translation(0, 0, z) * translation(-width_ / 2, -height_ / 2, 0);
  return project(m);
}

void Line3D::relayout() {
  const Layer face = visibleFace();
  frontHolder_->setVisible(face == Layer::Front);
  backHolder_->setVisible(face == Layer::Back);
  const auto layers = layersFor(xAngle_, yAngle_);
  for (int i = 0; i < 3; ++i) {
    if (layers[i] == Layer::Front) frontHolder_->setZValue(i);
    if (layers[i] == Layer::Back) backHolder_->setZValue(i);
  }
  // The hidden holder keeps its old transform; it gets a new one in the same call that makes it
  // visible.
  if (face == Layer::Front) frontHolder_->setTransform(faceTransform(Layer::Front));
  if (face == Layer::Back) backHolder_->setTransform(faceTransform(Layer::Back));
}
