#pragma once

#include <QGraphicsObject>
#include <QMatrix4x4>
#include <QTransform>
#include <array>

/// A flat 3-D box that shows its front or its back face as it turns about the horizontal and the
/// vertical axis, in perspective. Only one face is drawn at a time; which one follows from the
/// layering of the box's faces and transparent side panels for the turning angle.
class Line3D : public QGraphicsObject {
  Q_OBJECT
 public:
  /// A layer of the stack: the two faces and the four side panels (0 top, 1 right, 2 bottom,
  /// 3 left).
  enum class Layer { Front, Back, Side0, Side1, Side2, Side3 };
  /// Perspective entry (row 3, column 2) of the box matrix.
  static constexpr double kPerspective = 0.001;

  /// A side panel: its size and its placement relative to the box centre.
  struct SidePanel {
    QSizeF size;
    QMatrix4x4 placement;
  };

  /// A box of `width` × `height` design units and `depth` between its faces, turned by `xAngle`
  /// and `yAngle` radians; takes ownership of `front` and `back` (either may be null).
  Line3D(double width, double height, double depth, double xAngle, double yAngle,
         QGraphicsItem* front, QGraphicsItem* back, QGraphicsItem* parent = nullptr);

  /// Turns the box (rows animate the x-angle every frame).
  void setAngles(double xAngle, double yAngle);
  double xAngle() const { return xAngle_; }
  double yAngle() const { return yAngle_; }
  QGraphicsItem* front() const { return front_; }
  QGraphicsItem* back() const { return back_; }
  /// The face drawn now.
  Layer visibleFace() const;
  /// How the face `face` (Front or Back) maps onto this item, perspective included.
  QTransform faceTransform(Layer face) const;

  /// The angle that decides the layering: the x-angle unless it is 0, then the y-angle.
  static double layeringAngle(double xAngle, double yAngle);
  /// The three layers of the stack, bottom-most first.
  static std::array<Layer, 3> layersFor(double xAngle, double yAngle);
  /// Side panel `side` (0–3) of a box; any other index throws std::out_of_range with the
  /// message "Invalid side: " and the index.
  static SidePanel sidePanel(int side, double width, double height, double depth);
  /// The turning matrix: identity with the perspective entry, then the x then the y rotation.
  static QMatrix4x4 boxMatrix(double xAngle, double yAngle);
  /// The 2-D projective transform of a plane at z = 0 under `m` (the z row and column dropped).
  static QTransform project(const QMatrix4x4& m);

  QRectF boundingRect() const override { return QRectF(0, 0, width_, height_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  void relayout();

  double width_, height_, depth_;
  double xAngle_, yAngle_;
  QGraphicsItem* front_;
  QGraphicsItem* back_;
  QGraphicsItem* frontHolder_;
  QGraphicsItem* backHolder_;
};
