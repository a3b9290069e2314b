/*
 * Draws a lane's channel button and steps the lane's number on a tap. The number is not kept in
 * the item: onTap() writes through the reference channelNumber() returns, and label() reads it
 * back at the next paint.
 */
#include "app/pages/parts/channel_rect.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "app/ui/fonts.h"

ChannelRect::ChannelRect(ChannelType lane, QGraphicsItem* parent)
    : QGraphicsObject(parent), lane_(lane), font_(appFont("HarmonyOS Sans SC", 25, 700)) {
  setAcceptedMouseButtons(Qt::LeftButton);
}

QString ChannelRect::label() const {
  return QStringLiteral("CH") + QString::number(channelNumber(lane_));
}

int ChannelRect::nextChannel(int n) {
  // 7 gives 8; 8 and anything above it give 1.
  return n <= kLastChannel - 1 ? n + 1 : 1;
}

void ChannelRect::onTap() {
  int& number = channelNumber(lane_);
  number = nextChannel(number);
  update();
}

void ChannelRect::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(channelColor(lane_));
  p->drawRoundedRect(boundingRect(), 8, 8);
  p->setPen(Qt::white);
  p->setFont(font_);
  p->drawText(boundingRect(), Qt::AlignCenter, label());
}

void ChannelRect::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Accepting the press makes this item the mouse grabber; otherwise the release would not arrive
  // here.
  event->accept();
}

void ChannelRect::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  // Sliding off the button before letting go cancels the tap.
  if (boundingRect().contains(event->pos())) onTap();
}
