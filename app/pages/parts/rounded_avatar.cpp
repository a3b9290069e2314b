#include "app/pages/parts/rounded_avatar.h"

#include <QPainter>
#include <QPainterPath>

#include "app/untils/network_img.h"

RoundedAvatar::RoundedAvatar(QSizeF size, double radius, QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size), radius_(radius) {
  setFlag(ItemClipsChildrenToShape);
}

void RoundedAvatar::setUrl(const QString& url) {
  if (url.isEmpty()) {
    delete picture_;
    picture_ = nullptr;
    return;
  }
  if (picture_) {
    picture_->setUrl(url);
    return;
  }
  picture_ = new NetwordImg(url, size_, this);
}

QPainterPath RoundedAvatar::shape() const {
  QPainterPath path;
  path.addRoundedRect(boundingRect(), radius_, radius_);
  return path;
}

void RoundedAvatar::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::Antialiasing);
  p->fillPath(shape(), QColor::fromRgba(kLightGrey));
}
