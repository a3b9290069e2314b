/*
 * Uses one rounded path both to clip children and to fill the ground, so the two edges agree.
 */
#include "app/ui/rounded_clip.h"

RoundedClip::RoundedClip(QSizeF size, double radius, QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size), radius_(radius) {
  setFlag(ItemClipsChildrenToShape);
  setFlag(ItemHasNoContents);
}

void RoundedClip::setGround(QColor colour) {
  ground_ = colour;
  // An invalid colour removes the ground: the flag returns and Qt skips paint() again.
  setFlag(ItemHasNoContents, !ground_.isValid());
  update();
}

QPainterPath RoundedClip::path(const QRectF& box, double radius) {
  QPainterPath rounded;
  rounded.addRoundedRect(box, radius, radius);
  return rounded;
}

void RoundedClip::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!ground_.isValid()) return;
  p->setRenderHint(QPainter::Antialiasing);
  p->fillPath(shape(), ground_);
}
