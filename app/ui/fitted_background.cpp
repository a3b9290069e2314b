#include "app/ui/fitted_background.h"

#include <QPainter>

#include "app/ui/asset_image.h"
#include "engine/ui/design_canvas.h"

FittedBackground::FittedBackground(const QString& asset, QGraphicsItem* parent, Align align)
    : QGraphicsItem(parent),
      image_(assetImage(asset)),
      align_(align),
      size_(engine::DesignCanvas::kDesignWidth, engine::DesignCanvas::kDesignHeight) {
  setFlag(ItemStacksBehindParent);
}

void FittedBackground::setViewSize(QSizeF size) {
  if (size == size_) return;
  prepareGeometryChange();
  size_ = size;
}

QRectF FittedBackground::pictureRect() const {
  if (image_.isNull() || image_.width() <= 0) return {};
  const double height = size_.width() * image_.height() / image_.width();
  const double top = align_ == Align::Centre ? (size_.height() - height) / 2 : 0;
  return QRectF(0, top, size_.width(), height);
}

void FittedBackground::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF picture = pictureRect();
  const QRectF view = boundingRect();
  // Black only where the picture leaves the view bare: above it and below it.
  if (picture.isEmpty()) {
    p->fillRect(view, Qt::black);
    return;
  }
  if (picture.top() > 0) p->fillRect(QRectF(0, 0, view.width(), picture.top()), Qt::black);
  if (picture.bottom() < view.bottom())
    p->fillRect(QRectF(0, picture.bottom(), view.width(), view.bottom() - picture.bottom()),
                Qt::black);
  // A picture taller than the view is cut at the view's edge, not drawn past its bounds.
  if (!view.contains(picture)) p->setClipRect(view, Qt::IntersectClip);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(picture, image_);
}
