/*
 * Measures a message once in the constructor and sizes the plate around it; paint then only draws
 * from the stored rectangles.
 */
#include "app/untils/ok_toast.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/ui/fonts.h"

namespace {
constexpr double kPadding = 40;
constexpr double kRadius = 32;
constexpr double kMaxTextWidth = 1400;
const QColor kPlate = QColor::fromRgba(0xCC000B12);  // 0xFF000B12 at 80 %
}  // namespace

OkToast::OkToast(QString text)
    : text_(std::move(text)), font_(appFont("AlibabaPuHuiTi Black", 32, 900)) {
  const QFontMetricsF fm(font_);
  // The great height leaves only the width to force wrapping. The text is read from text_, since
  // the parameter has been moved from.
  const QRectF bounds =
      fm.boundingRect(QRectF(0, 0, kMaxTextWidth, 1e5), Qt::AlignHCenter | Qt::TextWordWrap, text_);
  textRect_ = QRectF(kPadding, kPadding, bounds.width(), bounds.height());
  // Padding on both sides: text measuring 300 x 40 gets a plate of 380 x 120.
  size_ = QSizeF(bounds.width() + 2 * kPadding, bounds.height() + 2 * kPadding);
}

void OkToast::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(kPlate);
  p->drawRoundedRect(boundingRect(), kRadius, kRadius);
  p->setFont(font_);
  p->setPen(Qt::white);
  // The flags must match those used for measuring, or the lines could break differently and leave
  // the plate.
  p->drawText(textRect_, Qt::AlignHCenter | Qt::TextWordWrap, text_);
}
