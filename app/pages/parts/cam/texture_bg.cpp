/*
 * Paints a picture behind a panel, enlarged where needed so that it leaves no bare edge.
 */
#include "app/pages/parts/cam/texture_bg.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/ui/asset_image.h"

TextureBg::TextureBg(QSizeF panelSize, double pictureWidth, QGraphicsItem* parent)
    : QGraphicsItem(parent), panelSize_(panelSize), pictureWidth_(pictureWidth) {}

QRectF TextureBg::pictureRect() const {
  const QImage picture = assetImage(kPicture);
  // A null image has zero width, which would leave the aspect undefined.
  if (picture.isNull()) return boundingRect();
  QSizeF size(pictureWidth_, pictureWidth_ * picture.height() / picture.width());
  // The 1.0 prevents shrinking. A 400 by 300 panel with a 200 by 100 picture takes max(1, 2, 3) =
  // 3, so 600 by 300 drawn from x = -100.
  const double cover =
      std::max({1.0, panelSize_.width() / size.width(), panelSize_.height() / size.height()});
  size *= cover;
  return QRectF(
      QPointF((panelSize_.width() - size.width()) / 2, (panelSize_.height() - size.height()) / 2),
      size);
}

void TextureBg::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QImage picture = assetImage(kPicture);
  if (picture.isNull()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(boundingRect(), kRadius, kRadius);
  painter->setClipPath(clip, Qt::IntersectClip);
  painter->drawImage(pictureRect(), picture);
}
