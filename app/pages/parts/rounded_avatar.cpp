#include "app/pages/parts/rounded_avatar.h"

#include "app/untils/network_img.h"

RoundedAvatar::RoundedAvatar(QSizeF size, double radius, QGraphicsItem* parent)
    : RoundedClip(size, radius, parent) {
  setGround(QColor::fromRgba(kLightGrey));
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
  picture_ = new NetwordImg(url, size(), this);
}
