#pragma once

#include <QGraphicsObject>
#include <QString>
#include <functional>

namespace engine {
class Scheduler;
}  // namespace engine

class CardScaleFactory;

/// The slanted purple action button: a parallelogram plate with a centred white label that
/// shrinks while pressed and runs its action on a tap.
class BigPurpleBtn : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr QRgb kPurple = 0xFF815CEC;
  /// Horizontal skew of the plate, in radians.
  static constexpr double kSkew = -0.4;

  /// A button of `width` × `height` design units; `onTap` runs on a tap.
  BigPurpleBtn(engine::Scheduler& scheduler, QString label, double width, double height,
               std::function<void()> onTap, QGraphicsItem* parent = nullptr);

  const QString& label() const { return label_; }
  /// The press-and-tap wrapper around the plate.
  CardScaleFactory& scaleFactory() const { return *factory_; }
  /// The slanted plate's outline in this item's coordinates (at rest).
  QPolygonF plateOutline() const;

  QRectF boundingRect() const override { return QRectF(0, 0, width_, height_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  QString label_;
  double width_;
  double height_;
  CardScaleFactory* factory_;
};
