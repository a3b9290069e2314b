/*
 * Paints the contact picture clipped to a rounded white panel and places a TapArea over the
 * top-right corner. A tap there closes the dialog and then runs the action, once at most.
 */
#include "app/untils/img_toast_factory.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/cover_image.h"
#include "app/ui/tap_area.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"
#include "engine/platform/asset_path.h"

namespace {
constexpr double kRadius = 60;
const QString kPicture = QStringLiteral("assets/images/contactUs.png");
}  // namespace

ImgToastFactory::ImgToastFactory(std::function<void()> action, QGraphicsItem* parent)
    : QGraphicsObject(parent), action_(std::move(action)), picture_(engine::assetPath(kPicture)) {
  // A missing picture is only logged; the card still shows its white panel and can be closed.
  if (picture_.isNull()) engine::logLine("ImgToastFactory missing picture", kPicture);
  auto* area = new TapArea(
      QSizeF(kCloseArea, kCloseArea), [this] { onCloseTap(); }, this);
  area->setPos(closeArea().topLeft());
}

QRectF ImgToastFactory::closeArea() const {
  // Spans x from 900 to 1000 and y from 0 to 100.
  return QRectF(kWidth - kCloseArea, 0, kCloseArea, kCloseArea);
}

void ImgToastFactory::onCloseTap() {
  if (done_) return;
  // Set before closing, so a repeated call cannot close another dialog.
  done_ = true;
  MyConsts::closeDialog();
  if (action_) action_();
}

void ImgToastFactory::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath panel;
  panel.addRoundedRect(boundingRect(), kRadius, kRadius);
  p->fillPath(panel, Qt::white);
  p->save();
  // Intersecting keeps any clip already set on the painter.
  p->setClipPath(panel, Qt::IntersectClip);
  drawImageCover(*p, picture_, boundingRect());
  p->restore();
}

void ImgToastFactory::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
}
