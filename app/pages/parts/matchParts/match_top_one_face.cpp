/*
 * Paints one side of a card of the final, with larger measures for place 0. The trophy's height
 * follows from its picture's proportions, and stackTop() adds a gap to it. The bar, the avatar and
 * the texts hang from that value, so another picture shifts them together, while the face's own
 * height stays fixed by heightFor().
 */
#include "app/pages/parts/matchParts/match_top_one_face.h"

#include <QPainter>
#include <algorithm>

#include "app/ui/asset_image.h"
#include "app/ui/fonts.h"

namespace {
bool isFinalWinner(int place) {
  return place == 0;
}
double finalTrophyWidth(int place) {
  return isFinalWinner(place) ? 51 : 36;
}
double finalTrophyHeight(int place) {
  const QImage trophy = assetImage(MatchTopOneFace::trophyFor(place));
  // Without a usable picture the trophy counts as square, which keeps its space above the bar and
  // avoids a division by zero.
  if (trophy.isNull() || trophy.width() == 0) return finalTrophyWidth(place);
  // The width is fixed and the height keeps the proportions: a 100 by 80 picture at place 0
  // becomes 51 by 40.8.
  return finalTrophyWidth(place) * trophy.height() / trophy.width();
}
}  // namespace

MatchTopOneFace::MatchTopOneFace(const app::ViewKit& kit, int place, bool informative,
                                 QColor barColor, QGraphicsItem* parent)
    : MatchFace(kit, QSizeF(kWidth, heightFor(place)), informative, parent),
      place_(place),
      barColor_(barColor) {}

QString MatchTopOneFace::trophyFor(int place) {
  // The place is clamped before 1 is added, so -1 gives top1 and 5 gives top3.
  return QStringLiteral("assets/images/top%1_icon.png").arg(std::clamp(place, 0, 2) + 1);
}

double MatchTopOneFace::stackTop() const {
  return finalTrophyHeight(place_) + (isFinalWinner(place_) ? 12 : 8);
}

QRectF MatchTopOneFace::avatarSquare() const {
  const double side = isFinalWinner(place_) ? 65 : 49;
  return QRectF((kWidth - side) / 2, stackTop() + 6, side, side);
}

void MatchTopOneFace::paintFace(QPainter& p) {
  static const QFont nameFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 18);
  static const QFont idFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 16);
  const double tw = finalTrophyWidth(place_);
  const QImage trophy = assetImage(trophyFor(place_));
  if (!trophy.isNull())
    p.drawImage(QRectF((kWidth - tw) / 2, 0, tw, finalTrophyHeight(place_)), trophy);

  const double top = stackTop();
  const double barWidth = isFinalWinner(place_) ? 74 : 56;
  p.setPen(Qt::NoPen);
  p.fillPath(topRounded(QRectF((kWidth - barWidth) / 2, top, barWidth, 15),
                        isFinalWinner(place_) ? 12 : 10),
             barColor_);
  paintAvatar(p, avatarSquare(), 6);
  if (!informative()) return;
  // Measured from the bar's top, the avatar ends at 6 + 65 = 71 for place 0 and 6 + 49 = 55
  // otherwise; the texts start at 78 and 62, a gap of 7 in both cases.
  const double textTop = top + (isFinalWinner(place_) ? 70 : 54) + 8;
  drawElided(p, QRectF((kWidth - 70) / 2, textTop, 70, 20), nicknameText(), nameFont, Qt::white,
             Qt::AlignCenter);
  drawElided(p, QRectF(0, textTop + 24, 80, 20), idText(), idFont, QColor::fromRgba(kLavender),
             Qt::AlignLeft | Qt::AlignVCenter);
}
