#pragma once

#include <QGraphicsItem>

/// The panels' texture: "assets/images/cam_texture.png" at a given picture width, scaled to cover
/// the panel, centred and clipped to the panel's rounded rectangle (radius 20).
class TextureBg : public QGraphicsItem {
 public:
  static inline const QString kPicture = QStringLiteral("assets/images/cam_texture.png");
  static constexpr double kRadius = 20;

  TextureBg(QSizeF panelSize, double pictureWidth, QGraphicsItem* parent = nullptr);

  /// Where the picture is drawn, in panel coordinates: `pictureWidth` wide at the picture's
  /// aspect, enlarged to cover the panel when it is smaller, centred.
  QRectF pictureRect() const;

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), panelSize_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QSizeF panelSize_;
  double pictureWidth_;
};
