/*
 * Builds the square avatar box and hands it the user and this item as its parent.
 */
#include "app/pages/parts/cam/user_header_only.h"

#include "app/pages/parts/cam/header_box.h"

UserHeaderOnly::UserHeaderOnly(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                               QGraphicsItem* parent)
    : QGraphicsItem(parent),
      box_(new HeaderBox(kit, QSizeF(kSize, kSize), std::move(user), this)) {}
