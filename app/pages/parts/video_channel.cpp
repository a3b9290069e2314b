/*
 * Lays the legend out once, in the constructor, from left to right: the measured title, then the
 * rectangles as child items that paint themselves.
 */
#include "app/pages/parts/video_channel.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/pages/parts/channel_rect.h"
#include "app/ui/fonts.h"

VideoChannel::VideoChannel(QGraphicsItem* parent)
    : QGraphicsObject(parent), font_(appFont("HarmonyOS Sans SC", 20, 400)) {
  // Rounded up so the text box is never narrower than the measured title.
  textWidth_ = std::ceil(QFontMetricsF(font_).horizontalAdvance(kTitle));
  double x = textWidth_ + kTextGap;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    rects_[i] = new ChannelRect(kChannelTypes[i], this);
    rects_[i]->setPos(x, 0);
    // No gap follows the last rectangle, so the width comes to title + 10 + 3 × kWidth + 2 × 18.
    x += ChannelRect::kWidth + (i + 1 < rects_.size() ? kRectGap : 0);
  }
  width_ = x;
}

QRectF VideoChannel::boundingRect() const {
  return QRectF(0, 0, width_, ChannelRect::kHeight);
}

void VideoChannel::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setPen(Qt::white);
  p->setFont(font_);
  p->drawText(QRectF(0, 0, textWidth_, ChannelRect::kHeight), Qt::AlignLeft | Qt::AlignVCenter,
              kTitle);
}
