#pragma once

#include <QGraphicsItem>
#include <optional>

class TextureBg;

/// A panel of the camera page: a box with corner radius 20 that clips its content. A textured
/// panel is 0xFF2C2C2C with the texture (picture width 900) behind the content; otherwise it is
/// transparent. The child is centred, kept `sideMargin` (20 when none) from the left and right.
class CamContentFactory : public QGraphicsItem {
 public:
  static constexpr QRgb kColor = 0xFF2C2C2C;
  static constexpr double kRadius = 20;
  static constexpr double kDefaultMargin = 20;
  static constexpr double kTextureWidth = 900;

  CamContentFactory(QSizeF size, std::optional<double> sideMargin, QGraphicsItem* child,
                    bool textured, QGraphicsItem* parent = nullptr);

  QGraphicsItem* child() const { return child_; }
  bool textured() const { return texture_ != nullptr; }
  /// The area the child is centred in: the panel less the side margins.
  QRectF contentRect() const;
  /// Centres the child again (after its size changed).
  void placeChild();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QSizeF size_;
  double margin_;
  QGraphicsItem* child_;
  TextureBg* texture_ = nullptr;
};
