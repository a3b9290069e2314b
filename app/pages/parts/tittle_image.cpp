/*
 * Lays out one competition card in the constructor and paints its fixed part once into a cached
 * picture. The tile and the texts go into that picture, while the competition's picture is a child
 * item, so it can redraw without repainting the card. The name is cut into lines at construction,
 * the time and address when the card is painted.
 */
#include "app/pages/parts/tittle_image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <stdexcept>

#include "app/models/vos/user_title_vo.h"
#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"
#include "app/ui/fonts.h"
#include "app/ui/text_lines.h"
#include "app/untils/network_img.h"

namespace {
constexpr double kLead = 30;
constexpr double kGap = 15;
constexpr double kRowHeight = 212;
constexpr double kTextWidth = 300;
constexpr double kLineHeight = 1.2;
const QString kFamily = QStringLiteral("HarmonyOS Sans SC");
}  // namespace

TittleImage::TittleImage(const app::ViewKit& kit, std::shared_ptr<const UserTitleVo> record,
                         QGraphicsItem* parent)
    : QGraphicsObject(parent),
      record_(std::move(record)),
      nameFont_(appFont(kFamily, 42, 900)),
      timeFont_(appFont(kFamily, 42, 700)),
      addressFont_(appFont(kFamily, 24, 500)) {
  // Tests the member, because the parameter has already been moved from.
  if (!record_) throw std::invalid_argument("TittleImage needs the competition record");
  const double top = (kHeight - kRowHeight) / 2;
  tileRect_ = QRectF(kLead, top, kRowHeight, kRowHeight);
  // The picture takes the room the tile and the text column leave.
  const double pictureLeft = tileRect_.right() + kGap;
  const double textLeft = kWidth - kTextWidth;
  // The tile ends at 30 + 212 = 242, so the picture starts at 257. The text starts at 843 - 300 =
  // 543, which leaves 543 - 15 - 257 = 271 for the picture's width.
  picture_ =
      new NetwordImg(kit, record_->image, QSizeF(textLeft - kGap - pictureLeft, kRowHeight), this);
  picture_->setPos(pictureLeft, top);
  nameLines_ = elidedLines(record_->name, nameFont_, kTextWidth, 2);
  textRect_ = QRectF(textLeft, 0, kTextWidth, kHeight);
}

void TittleImage::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  // The card never changes while it slides in and out: it is painted once into a picture.
  cardPicture_.draw(*p, boundingRect().size(), [this](QPainter& q) { paintCard(&q); });
}

void TittleImage::paintCard(QPainter* p) const {
  p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  drawImageContain(*p, assetImage(tilePicture), tileRect_);

  struct Line {
    QString text;
    const QFont* font;
    double height;
  };
  std::vector<Line> lines;
  for (const QString& l : nameLines_) lines.push_back({l, &nameFont_, 42 * kLineHeight});
  const auto single = [&](const QString& text, const QFont& font) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, kTextWidth);
  };
  lines.push_back({single(record_->competitionTimeText, timeFont_), &timeFont_, 42 * kLineHeight});
  lines.push_back(
      {single(record_->competitionAddress, addressFont_), &addressFont_, 24 * kLineHeight});
  double total = 0;
  for (const Line& l : lines) total += l.height;
  // Centres the block of lines on the card: a two-line name gives 3 × 50.4 + 28.8 = 180 and y =
  // 115 - 90 = 25, a one-line name 129.6 and y = 50.2.
  double y = textRect_.center().y() - total / 2;
  p->setPen(Qt::white);
  for (const Line& l : lines) {
    p->setFont(*l.font);
    p->drawText(QRectF(textRect_.left(), y, kTextWidth, l.height), Qt::AlignLeft | Qt::AlignVCenter,
                l.text);
    y += l.height;
  }
}
