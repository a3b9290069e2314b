/*
 * Turns pointer events into a press animation and a tap. Mouse events pass their screen positions
 * to the pointer methods, which run the controller forward or back; its listener applies the
 * current scale to the child. The pressed flag decides whether a release counts, and a long move
 * or a lost grab clears it.
 */
#include "app/untils/card_sacle_factory.h"

#include <QGraphicsSceneMouseEvent>
#include <cmath>

CardScaleFactory::CardScaleFactory(engine::Scheduler& scheduler, QSizeF size,
                                   std::function<void()> onTap, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      size_(size),
      onTap_(std::move(onTap)),
      controller_(std::make_unique<engine::AnimationController>(scheduler, kDuration, kDuration)) {
  setAcceptedMouseButtons(Qt::LeftButton);
  controller_->setCurve(engine::curves::ease());
  controller_->setReverseCurve(engine::curves::ease().flipped());
  tick_ = controller_->addListener([this] { applyScale(); });
}

CardScaleFactory::~CardScaleFactory() {
  // The listener captures this object, so it is removed before the controller goes.
  tick_.cancel();
  controller_.reset();
}

void CardScaleFactory::setChild(QGraphicsItem* child) {
  // The previous content is deleted, and null leaves the wrapper empty.
  delete child_;
  child_ = child;
  if (!child_) return;
  child_->setParentItem(this);
  child_->setPos(0, 0);
  child_->setTransformOriginPoint(boundingRect().center());
  applyScale();
}

double CardScaleFactory::scaleValue() const {
  // A curve value of 0 gives 1.0, 0.5 gives 0.975 and 1 gives 0.95.
  return 1.0 + (kPressedScale - 1.0) * controller_->curvedValue();
}

void CardScaleFactory::applyScale() {
  if (child_) child_->setScale(scaleValue());
}

void CardScaleFactory::pointerDown(QPointF windowPos) {
  controller_->forward();
  downPos_ = windowPos;
  pressed_ = true;
}

void CardScaleFactory::pointerMove(QPointF windowPos) {
  if (!pressed_) return;
  const QPointF d = windowPos - downPos_;
  // Each axis is tested alone: a move of (17, 17) still counts, while (18, 0) ends the press.
  // Moving back does not restore it.
  if (std::abs(d.x()) >= kMoveLimitPx || std::abs(d.y()) >= kMoveLimitPx) {
    pressed_ = false;
    controller_->reverse();
  }
}

void CardScaleFactory::pointerUp() {
  controller_->reverse();
  const bool fire = pressed_;
  // Cleared before the callback, so the ungrab after a release is not taken for a cancel.
  pressed_ = false;
  // Last: the tap may close the dialog or screen this wrapper belongs to.
  if (fire && onTap_) onTap_();
}

void CardScaleFactory::pointerCancel() {
  controller_->reverse();
  pressed_ = false;
}

void CardScaleFactory::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  pointerDown(event->screenPos());
}

void CardScaleFactory::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  pointerMove(event->screenPos());
}

void CardScaleFactory::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  pointerUp();
}

bool CardScaleFactory::sceneEvent(QEvent* event) {
  // Losing the pointer without a release (the item was hidden, another item grabbed it, the
  // window lost it) cancels the press; the ungrab that follows a release changes nothing.
  if (event->type() == QEvent::UngrabMouse && pressed_) pointerCancel();
  return QGraphicsObject::sceneEvent(event);
}
