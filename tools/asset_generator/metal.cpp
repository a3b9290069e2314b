/*
 * Derives a vertical metallic gradient from a single base colour and picks that base colour by
 * finishing place.
 */
#include "asset_generator/metal.h"

#include <QColor>

#include "asset_generator/palette.h"

QLinearGradient metalFill(QRgb base, const QRectF& area) {
  const QColor c = QColor::fromRgba(base);
  QLinearGradient g(area.topLeft(), area.bottomLeft());
  g.setColorAt(0, c.lighter(150));
  g.setColorAt(0.35, c.lighter(112));
  g.setColorAt(0.55, c);
  g.setColorAt(1, c.darker(150));
  return g;
}

QRgb placeMetal(int place) {
  switch (place) {
    case 0:
      return palette::kGold;
    case 1:
      return palette::kSilver;
    // Any value other than 0 or 1 gets bronze, negatives included.
    default:
      return palette::kBronze;
  }
}
