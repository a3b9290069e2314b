#include "app/pages/parts/cam/user_header_only.h"

#include "app/pages/parts/cam/header_box.h"

UserHeaderOnly::UserHeaderOnly(std::shared_ptr<UserVo> user, QGraphicsItem* parent)
    : QGraphicsItem(parent), box_(new HeaderBox(QSizeF(kSize, kSize), std::move(user), this)) {}
