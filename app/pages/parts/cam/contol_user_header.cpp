/*
 * Places the avatar box as a child item and paints the pilot's name, fixed at construction,
 * centred below it.
 */
#include "app/pages/parts/cam/contol_user_header.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/pages/parts/cam/header_box.h"
#include "app/pages/parts/cam/pilot_name.h"
#include "app/ui/fonts.h"

ContolUserHeader::ContolUserHeader(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                                   QGraphicsItem* parent)
    : QGraphicsObject(parent), user_(user), name_(pilotName(user)), font_(appFont("HanYi", 27)) {
  // The initialisers have already copied the pilot and read the name, so the move comes last.
  box_ = new HeaderBox(kit, QSizeF(kBox, kBox), std::move(user), this);
  box_->setPos((kWidth - kBox) / 2, 0);
}

QRectF ContolUserHeader::boundingRect() const {
  // Uses the same font height as the text rectangle in paint(), so the name stays inside the
  // repainted area.
  return QRectF(0, 0, kWidth, kBox + kGap + QFontMetricsF(font_).height());
}

void ContolUserHeader::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setFont(font_);
  painter->setPen(Qt::white);
  const QString text = QFontMetricsF(font_).elidedText(name_, Qt::ElideRight, kWidth);
  painter->drawText(QRectF(0, kBox + kGap, kWidth, QFontMetricsF(font_).height()),
                    Qt::AlignHCenter | Qt::AlignTop, text);
}
