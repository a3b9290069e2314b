/*
 * Accepts left presses so that the matching release arrives here too, then runs the callback if
 * that release lies within the rectangle.
 */
#include "app/ui/tap_area.h"

#include <QGraphicsSceneMouseEvent>

TapArea::TapArea(QSizeF size, std::function<void()> onTap, QGraphicsItem* parent)
    : QGraphicsObject(parent), size_(size), onTap_(std::move(onTap)) {
  setAcceptedMouseButtons(Qt::LeftButton);
}

void TapArea::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
}

void TapArea::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  if (boundingRect().contains(event->pos()) && onTap_) onTap_();
}
