/*
 * Keeps at most one network picture as a child item: built on the first non-empty address, reused
 * for later ones and deleted on an empty one.
 */
#include "app/pages/parts/rounded_avatar.h"

#include "app/untils/network_img.h"

RoundedAvatar::RoundedAvatar(const app::ViewKit& kit, QSizeF size, double radius,
                             QGraphicsItem* parent)
    : RoundedClip(size, radius, parent), kit_(kit) {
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
  picture_ = new NetwordImg(kit_, url, size(), this);
}
