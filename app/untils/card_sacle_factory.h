#pragma once

#include <QGraphicsObject>
#include <QPointF>
#include <functional>
#include <memory>

#include "engine/animation/animation_controller.h"

/// Wraps content that shrinks to 0.95 while pressed and reports a tap on release, but only when
/// the pointer stayed within 18 window pixels of where it went down. The content is scaled about
/// the centre of the wrapper's area; the whole area takes the pointer.
class CardScaleFactory : public QGraphicsObject {
  Q_OBJECT
 public:
  /// Window pixels (not design units) the pointer may travel before the press no longer counts.
  static constexpr double kMoveLimitPx = 18;
  static constexpr double kPressedScale = 0.95;
  static constexpr engine::Millis kDuration{300};

  /// An area of `size` design units; `onTap` runs on a release that counts as a tap.
  CardScaleFactory(engine::Scheduler& scheduler, QSizeF size, std::function<void()> onTap,
                   QGraphicsItem* parent = nullptr);
  ~CardScaleFactory() override;

  /// Makes `child` (owned from now on) the scaled content, placed at the area's origin.
  void setChild(QGraphicsItem* child);
  QGraphicsItem* child() const { return child_; }

  /// The scale the content is drawn at right now (1.0 at rest, 0.95 fully pressed).
  double scaleValue() const;
  bool pressed() const { return pressed_; }
  const engine::AnimationController& scaleAnimationController() const { return *controller_; }

  /// Pointer rules, with positions in window pixels.
  void pointerDown(QPointF windowPos);
  void pointerMove(QPointF windowPos);
  void pointerUp();
  void pointerCancel();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  bool sceneEvent(QEvent* event) override;

 private:
  void applyScale();

  QSizeF size_;
  std::function<void()> onTap_;
  std::unique_ptr<engine::AnimationController> controller_;
  engine::Handle tick_;
  QGraphicsItem* child_ = nullptr;
  bool pressed_ = false;
  QPointF downPos_;
};
