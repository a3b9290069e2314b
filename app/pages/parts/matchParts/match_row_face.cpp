#include "app/pages/parts/matchParts/match_row_face.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/asset_image.h"
#include "app/ui/fonts.h"

namespace {
constexpr double kRowCardWidth = 160;
constexpr double kRowCardHeight = 30;
constexpr double kRowCardRadius = 6;
constexpr double kNameLeft = 32;
constexpr double kIdLeft = 87;
constexpr double kNameGap = 4;
}  // namespace

MatchRowFace::MatchRowFace(const app::ViewKit& kit, bool informative, QGraphicsItem* parent)
    : MatchFace(kit, QSizeF(kWidth, kHeight), informative, parent) {}

void MatchRowFace::setTab(QColor color) {
  if (triangle_.isEmpty() && color == tabColor_) return;
  triangle_.clear();
  tabColor_ = color;
  changed();
}

void MatchRowFace::setTriangle(const QString& assetPath) {
  if (assetPath == triangle_) return;
  triangle_ = assetPath;
  changed();
}

QRectF MatchRowFace::nicknameBox(double textWidth) {
  // The nickname's box (32 to 102) reaches 15 into the ID's (from 87): a name centred in it
  // that is wider than 40 would run into the ID. Such a name ends a small gap before the ID
  // instead, cut with an ellipsis where even that room is too narrow.
  const QRectF centred(kNameLeft, 0, kNameWidth, kRowCardHeight);
  if (centred.center().x() + textWidth / 2 <= kIdLeft - kNameGap) return centred;
  return QRectF(kNameLeft, 0, kIdLeft - kNameGap - kNameLeft, kRowCardHeight);
}

void MatchRowFace::paintFace(QPainter& p) {
  static const QFont font = appFont(QStringLiteral("HarmonyOS Sans SC"), 14);
  const QRectF card(0, 0, kRowCardWidth, kRowCardHeight);
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, kRowCardRadius, kRowCardRadius);
  p.setPen(Qt::NoPen);
  p.fillPath(cardPath, Qt::black);

  p.save();
  p.setClipPath(cardPath);
  paintAvatar(p, avatarSquare(), kRowCardRadius);
  if (informative()) {
    const QRectF name = nicknameBox(QFontMetricsF(font).horizontalAdvance(nicknameText()));
    drawElided(p, name, nicknameText(), font, Qt::white,
               name.width() == kNameWidth ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    drawElided(p, QRectF(kIdLeft, 0, 80, kRowCardHeight), idText(), font,
               QColor::fromRgba(kLavender), Qt::AlignLeft | Qt::AlignVCenter);
  }
  p.restore();

  if (!triangle_.isEmpty()) {
    const QImage triangle = assetImage(triangle_);
    if (!triangle.isNull())
      p.drawImage(QRectF(kRowCardWidth, (kRowCardHeight - 20) / 2, 13, 20), triangle);
  } else {
    p.fillPath(rightRounded(QRectF(kRowCardWidth, (kRowCardHeight - 20) / 2, 5, 20), 5), tabColor_);
  }
}
