#include "app/pages/parts/matchParts/match_row_face.h"

#include <QPainter>
#include <QPainterPath>

#include "app/pages/parts/asset_image.h"
#include "app/untils/fonts.h"

namespace {
constexpr double kRowCardWidth = 160;
constexpr double kRowCardHeight = 30;
constexpr double kRowCardRadius = 6;
}  // namespace

MatchRowFace::MatchRowFace(bool informative, QGraphicsItem* parent)
    : MatchFace(QSizeF(kWidth, kHeight), informative, parent) {}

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
    drawElided(p, QRectF(32, 0, 70, kRowCardHeight), nicknameText(), font, Qt::white,
               Qt::AlignCenter);
    drawElided(p, QRectF(87, 0, 80, kRowCardHeight), idText(), font, QColor::fromRgba(kLavender),
               Qt::AlignLeft | Qt::AlignVCenter);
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
