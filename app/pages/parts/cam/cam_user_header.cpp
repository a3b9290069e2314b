/*
 * Centres an avatar box and a pilot name as one row on a background picture. The constructor
 * measures the name and places the box once; paint then takes the text's left edge from the box's
 * position, which keeps the two in line.
 */
#include "app/pages/parts/cam/cam_user_header.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/pages/parts/cam/header_box.h"
#include "app/pages/parts/cam/pilot_name.h"
#include "app/ui/asset_image.h"
#include "app/ui/fonts.h"
#include "app/ui/scaled_asset.h"

namespace {
const QString kBackground = QStringLiteral("assets/images/cam_header_bg.png");
constexpr double kInset = 25;
constexpr double kGap = 12;
constexpr double kBox = 47;
constexpr double kNameMax = 148;

// Keeps the picture's aspect at kWidth: a 532 × 140 image gives 266 * 140 / 532 = 70. Without an
// image the height is 66.
double headerHeight() {
  const QImage bg = assetImage(kBackground);
  return bg.isNull() ? 66 : CamUserHeader::kWidth * bg.height() / bg.width();
}
}  // namespace

CamUserHeader::CamUserHeader(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                             QGraphicsItem* parent)
    : QGraphicsItem(parent), name_(pilotName(user)), font_(appFont("HanYi", 27)) {
  box_ = new HeaderBox(kit, QSizeF(kBox, kBox), std::move(user), this);
  // The row (box, gap, name) is centred in the space inside the insets.
  const double nameWidth = std::min(kNameMax, QFontMetricsF(font_).horizontalAdvance(name_));
  const double rowWidth = kBox + kGap + nameWidth;
  // A name 100 wide makes a row of 159 in the 216 available, so left = 25 + 57 / 2 = 53.5.
  const double left = kInset + std::max(0.0, (kWidth - 2 * kInset - rowWidth) / 2);
  box_->setPos(left, (headerHeight() - kBox) / 2);
}

QRectF CamUserHeader::boundingRect() const {
  return QRectF(0, 0, kWidth, headerHeight());
}

void CamUserHeader::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = boundingRect();
  drawScaledAsset(*painter, kBackground, r);
  painter->setFont(font_);
  painter->setPen(Qt::white);
  const QFontMetricsF metrics(font_);
  // Uses the cap the constructor measured with, so a long name is elided inside the row.
  const QString text = metrics.elidedText(name_, Qt::ElideRight, kNameMax);
  const double x = box_->pos().x() + kBox + kGap;
  painter->drawText(QRectF(x, 0, kNameMax, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}
