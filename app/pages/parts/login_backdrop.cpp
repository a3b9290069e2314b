/*
 * Lays out and paints a full-canvas backdrop: a centred column of logo and texts with an empty
 * band left in it, and a picture in the top right corner. layout() works out the rectangles from
 * the view size, the pictures' proportions and the font metrics, and paint() only reads them. A
 * change to anything measured therefore needs a new layout() call, as setViewSize() makes.
 */
#include "app/pages/parts/login_backdrop.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"
#include "app/ui/fonts.h"

namespace {

constexpr double kLogoWidth = 310;
constexpr double kLogoGap = 60;
constexpr double kBandGap = 60;
constexpr double kHintGap = 40;
constexpr double kCornerInset = 30;
constexpr double kTopIconsShare = 0.3;

// The flags ask for no word wrap, so only written line breaks add lines: the hint, with one break
// in it, measures two.
double textHeight(const QFont& font, const QString& text) {
  return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1920, 1e5), Qt::AlignHCenter, text).height();
}

}  // namespace

LoginBackdrop::LoginBackdrop(bool hintVisible, QString noticeText, QGraphicsItem* parent)
    : QGraphicsItem(parent),
      hintVisible_(hintVisible),
      noticeText_(std::move(noticeText)),
      background_(assetImage(QStringLiteral("assets/images/login_bg.jpg"))),
      logo_(assetImage(QStringLiteral("assets/images/login_icon.png"))),
      topIconsImage_(assetImage(QStringLiteral("assets/images/login_top_icons.png"))),
      titleFont_(appFont("HarmonyOS Sans SC", 36, 400)),
      noticeFont_(appFont("HarmonyOS Sans SC", 30, 400)),
      hintFont_(appFont("HarmonyOS Sans SC", 28, 400)) {
  layout();
}

void LoginBackdrop::setViewSize(QSizeF size) {
  // Must come before `size_` changes, since boundingRect() is computed from it.
  prepareGeometryChange();
  size_ = size;
  layout();
}

void LoginBackdrop::layout() {
  // Without a logo picture its room is still 310 × 0.4 = 124 units high.
  const double logoHeight =
      logo_.isNull() ? kLogoWidth * 0.4 : kLogoWidth * logo_.height() / logo_.width();
  const double titleH = textHeight(titleFont_, kTitle);
  const double noticeH = textHeight(noticeFont_, noticeText_);
  const double hintH = textHeight(hintFont_, kHint);
  // The hint's height counts even when it is not drawn, so the band does not move.
  const double column =
      logoHeight + kLogoGap + titleH + noticeH + kBandGap + kBandHeight + kHintGap + hintH;
  const double w = size_.width();
  double y = (size_.height() - column) / 2;
  logoRect_ = QRectF((w - kLogoWidth) / 2, y, kLogoWidth, logoHeight);
  y += logoHeight + kLogoGap;
  title_ = QRectF(0, y, w, titleH);
  y += titleH;
  notice_ = QRectF(0, y, w, noticeH);
  y += noticeH + kBandGap;
  band_ = QRectF(0, y, w, kBandHeight);
  y += kBandHeight + kHintGap;
  hint_ = QRectF(0, y, w, hintH);

  // At a width of 1920 the icons are 576 wide and start at x = 1314, 30 from the right edge.
  const double iconsWidth = w * kTopIconsShare;
  const double iconsHeight =
      topIconsImage_.isNull() ? 0 : iconsWidth * topIconsImage_.height() / topIconsImage_.width();
  topIcons_ = QRectF(w - kCornerInset - iconsWidth, kCornerInset, iconsWidth, iconsHeight);
}

void LoginBackdrop::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  if (background_.isNull())
    p->fillRect(boundingRect(), Qt::white);
  else
    drawImageCover(*p, background_, boundingRect());
  if (!logo_.isNull()) p->drawImage(logoRect_, logo_);
  if (!topIconsImage_.isNull()) p->drawImage(topIcons_, topIconsImage_);
  p->setPen(Qt::black);
  p->setFont(titleFont_);
  p->drawText(title_, Qt::AlignHCenter | Qt::AlignTop, kTitle);
  p->setFont(noticeFont_);
  p->drawText(notice_, Qt::AlignHCenter | Qt::AlignTop, noticeText_);
  if (hintVisible_) {
    p->setFont(hintFont_);
    p->drawText(hint_, Qt::AlignHCenter | Qt::AlignTop, kHint);
  }
}
