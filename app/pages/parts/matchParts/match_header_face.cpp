/*
 * Paints one side of an upright card from top to bottom: the coloured bar, the avatar square over
 * it, then two lines of text. The fixed size and the informative flag go to the base class, and a
 * face without that flag stops after the avatar.
 */
#include "app/pages/parts/matchParts/match_header_face.h"

#include <QPainter>

#include "app/ui/fonts.h"

namespace {
constexpr double kHeaderBarWidth = 42;
constexpr double kHeaderStackHeight = 46;
constexpr double kHeaderSquare = 36;
}  // namespace

MatchHeaderFace::MatchHeaderFace(const app::ViewKit& kit, bool informative, QColor barColor,
                                 QGraphicsItem* parent)
    : MatchFace(kit, QSizeF(kWidth, kHeight), informative, parent), barColor_(barColor) {}

QRectF MatchHeaderFace::avatarSquare() const {
  // Centres the square: (77 - 36) / 2 = 20.5 from the left and 4 down, so the 42-wide bar shows 3
  // on either side and 4 above it.
  return QRectF((kWidth - kHeaderSquare) / 2, 4, kHeaderSquare, kHeaderSquare);
}

void MatchHeaderFace::paintFace(QPainter& p) {
  static const QFont nameFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 12);
  static const QFont idFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 10);
  p.setPen(Qt::NoPen);
  p.fillPath(topRounded(QRectF((kWidth - kHeaderBarWidth) / 2, 0, kHeaderBarWidth, 15), 8),
             barColor_);
  paintAvatar(p, avatarSquare(), 6);
  if (!informative()) return;
  drawElided(p, QRectF((kWidth - 70) / 2, kHeaderStackHeight, 70, 16), nicknameText(), nameFont,
             Qt::white, Qt::AlignCenter);
  drawElided(p, QRectF((kWidth - 80) / 2, kHeaderStackHeight + 16, 80, 16), idText(), idFont,
             QColor::fromRgba(kLavender), Qt::AlignLeft | Qt::AlignVCenter);
}
