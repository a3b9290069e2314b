/*
 * Builds a panel that centres one child item and clips it to rounded corners. The constructor
 * reparents the child and places it once; after a change of the child's size or scale,
 * `placeChild` has to be called again, since nothing here watches for it.
 */
#include "app/pages/parts/cam/cam_content_factory.h"

#include <QPainter>

#include "app/pages/parts/cam/texture_bg.h"

CamContentFactory::CamContentFactory(QSizeF size, std::optional<double> sideMargin,
                                     QGraphicsItem* child, bool textured, QGraphicsItem* parent)
    : QGraphicsItem(parent),
      size_(size),
      margin_(sideMargin.value_or(kDefaultMargin)),
      child_(child) {
  setFlag(ItemClipsChildrenToShape);
  // The texture becomes a child of the panel before the content does, because Qt draws siblings of
  // equal z value in insertion order.
  if (textured) texture_ = new TextureBg(size_, kTextureWidth, this);
  if (child_) child_->setParentItem(this);
  placeChild();
}

QRectF CamContentFactory::contentRect() const {
  // The width stops at 0 when the two margins exceed the panel.
  return QRectF(margin_, 0, std::max(0.0, size_.width() - 2 * margin_), size_.height());
}

void CamContentFactory::placeChild() {
  if (!child_) return;
  // A scaled child is centred by its scaled size.
  const QRectF own = child_->boundingRect();
  const QSizeF drawn = own.size() * child_->scale();
  const QRectF area = contentRect();
  // Scaling works about the child's origin, so a bounding rectangle that doesn't start at 0 is
  // corrected by its scaled offset. In a 400 wide panel with margin 20, a 100 wide child at scale
  // 0.5 gets x = 200 - 25 = 175.
  child_->setPos(area.center().x() - drawn.width() / 2 - own.left() * child_->scale(),
                 area.center().y() - drawn.height() / 2 - own.top() * child_->scale());
}

QPainterPath CamContentFactory::shape() const {
  QPainterPath path;
  path.addRoundedRect(boundingRect(), kRadius, kRadius);
  return path;
}

void CamContentFactory::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!texture_) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor::fromRgba(kColor));
  painter->drawRoundedRect(boundingRect(), kRadius, kRadius);
}
