/*
 * Sets up a pilot's picture box entirely at construction, reading the pilot's data once.
 */
#include "app/pages/parts/cam/header_box.h"

#include "app/models/vos/user_vo.h"
#include "app/untils/network_img.h"

HeaderBox::HeaderBox(const app::ViewKit& kit, QSizeF size, std::shared_ptr<UserVo> user,
                     QGraphicsItem* parent)
    : RoundedClip(size, kRadius, parent) {
  setGround(QColor::fromRgba(kColor));
  // The box is the picture's parent item and deletes it; `user` itself is not kept.
  if (user) avatar_ = new NetwordImg(kit, user->headerUrl, size, this);
}
