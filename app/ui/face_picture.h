#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QPainter;
class QTransform;

/// A painted surface kept as a picture in device pixels, for items that move, scale or turn in
/// perspective every frame while what they show rarely changes (the faces of a turning card).
/// The picture is painted again only after invalidate() or when the device scale it is drawn at
/// changes at rest; at rest drawing it is one pixel-for-pixel copy. Unlike the scene's item cache
/// it does not live in the global pixmap cache, whose limit a full board of cards exceeds.
///
/// The picture keeps a transparent margin around what was painted and is drawn without edge
/// antialiasing: under a perspective transform the filtered margin gives the soft edge, and the
/// raster engine fills the card as one span per line instead of handing the many coverage spans
/// of an antialiased edge to its worker threads.
class FacePicture {
 public:
  using PaintFn = std::function<void(QPainter&)>;
  /// Transparent margin around the painted area, in device pixels.
  static constexpr int kMargin = 2;

  /// Marks the picture as outdated: the next draw paints it again.
  void invalidate() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  /// Device pixels per item unit of the current picture (0 before the first draw).
  double scale() const { return scale_; }
  const QImage& image() const { return image_; }

  /// Draws the picture of the area (0, 0, `size`) under `painter`'s transform, painting it anew
  /// with `paintFace` (item coordinates) first when it is outdated. With `restScale` > 0 the
  /// picture is painted at that many device pixels per unit instead of the scale it lands at: an
  /// item that zooms only for a moment (an entrance) keeps the picture of its size at rest and
  /// draws it scaled meanwhile, instead of painting it again every frame.
  void draw(QPainter& painter, QSizeF size, const PaintFn& paintFace, double restScale = 0);

  /// Device pixels per item unit that the transform `t` gives about `centre` (the larger of the
  /// two directions).
  static double deviceScale(const QTransform& t, QPointF centre);

 private:
  void paint(QSizeF size, double scale, const PaintFn& paintFace);
  /// Where the picture lies in item coordinates, margin included.
  QRectF pictureRect() const;
  /// Draws the picture under `t`, a transform whose perspective varies along one axis only.
  void drawStrips(QPainter& painter, const QTransform& t) const;
  /// Whether the plain transform `t` puts the picture's pixels one to one on the device's.
  bool blitsExactly(const QTransform& t) const;

  QImage image_;
  double scale_ = 0;
  bool dirty_ = true;
};
