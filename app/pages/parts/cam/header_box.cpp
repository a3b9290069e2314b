#include "app/pages/parts/cam/header_box.h"

#include <QPainter>

#include "app/models/vos/user_vo.h"
#include "app/untils/network_img.h"

namespace {
constexpr double kRadius = 6;
}

HeaderBox::HeaderBox(const app::ViewKit& kit, QSizeF size, std::shared_ptr<UserVo> user,
                     QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size) {
  setFlag(ItemClipsChildrenToShape);
  if (user) avatar_ = new NetwordImg(kit, user->headerUrl, size_, this);
}

QPainterPath HeaderBox::shape() const {
  QPainterPath path;
  path.addRoundedRect(boundingRect(), kRadius, kRadius);
  return path;
}

void HeaderBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor::fromRgba(kColor));
  painter->drawRoundedRect(boundingRect(), kRadius, kRadius);
}
