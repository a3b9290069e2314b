/*
 * Paints the brand marks as vector shapes whose proportions come almost wholly from the caller's
 * box, so the same code serves small logos and large ones. The lockup gives the gate mark a square
 * at the left and hands the rest of the width to the wordmark. The gate mark draws the lane bars
 * into a notch cut from its ring, then lays the Z on top. Ink bounds travel back up, from the name
 * to the tagline placed under it, and then to the caller. Painter state is saved and restored
 * around the drawing.
 */
#include "asset_generator/brand_marks.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>

#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"

namespace brand_marks {

namespace {

// The points are fractions of the square and trace the outline clockwise from the top left. The
// shape is almost unchanged by a half turn: each point has its partner five steps later, such as
// (0.30, 0.27) and (0.695, 0.73). Move both together or the Z looks lopsided.
QPainterPath zGlyph(const QRectF& s) {
  auto pt = [&](double x, double y) {
    return QPointF(s.left() + x * s.width(), s.top() + y * s.height());
  };
  QPainterPath z;
  z.moveTo(pt(0.30, 0.27));
  z.lineTo(pt(0.79, 0.27));
  z.lineTo(pt(0.765, 0.375));
  z.lineTo(pt(0.465, 0.625));
  z.lineTo(pt(0.72, 0.625));
  z.lineTo(pt(0.695, 0.73));
  z.lineTo(pt(0.205, 0.73));
  z.lineTo(pt(0.23, 0.625));
  z.lineTo(pt(0.535, 0.375));
  z.lineTo(pt(0.275, 0.375));
  z.closeSubpath();
  return z;
}

}  // namespace

// Three bars and two gaps add up to the box width: at width 100 and a gap of 0.06, the gaps are 6
// and the bars 29.33 wide. The fraction must stay below 0.5, or no width is left for the bars.
void drawLaneBars(QPainter& painter, const QRectF& box, double slant, double gapFraction) {
  const QRgb lanes[] = {palette::kLaneBlue, palette::kLaneYellow, palette::kLaneGreen};
  const double gap = box.width() * gapFraction;
  const double w = (box.width() - 2 * gap) / 3;
  painter.save();
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(QColor::fromRgba(lanes[i]));
    painter.drawPath(
        paint_kit::slanted(QRectF(box.left() + i * (w + gap), box.top(), w, box.height()), slant));
  }
  painter.restore();
}

// Layers go down in order: plate, ring, notch floor, lane bars, Z. Later ones cover the edges of
// earlier ones, so the order matters.
void drawGateMark(QPainter& painter, const QRectF& box) {
  const double side = std::min(box.width(), box.height());
  const QRectF s(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  const double ring = side * 0.085;
  const QRectF outer = s.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04);
  const QRectF inner = outer.adjusted(ring, ring, -ring, -ring);

  QPainterPath gate =
      paint_kit::rounded(outer, side * 0.2) - paint_kit::rounded(inner, side * 0.14);
  // The notch starts 1 above the ring's inner edge and ends 1 below its outer edge, so the
  // subtraction cuts right through and leaves no sliver.
  const QRectF notch(s.center().x() - side * 0.2, inner.bottom() - 1, side * 0.4, ring + 2);
  QPainterPath cut;
  cut.addRect(notch);
  gate -= cut;

  painter.save();
  painter.setPen(Qt::NoPen);
  // A deep plate inside the gate, so the Z reads on light and dark grounds alike.
  QLinearGradient plate(inner.topLeft(), inner.bottomLeft());
  plate.setColorAt(0, QColor(0x2E, 0x17, 0x66));
  plate.setColorAt(1, QColor(0x14, 0x0A, 0x2E));
  painter.setBrush(plate);
  // The plate reaches 1 unit under the ring, which hides the seam between their antialiased edges.
  painter.drawPath(paint_kit::rounded(inner.adjusted(-1, -1, 1, 1), side * 0.15));
  QLinearGradient ringFill(outer.topLeft(), outer.bottomRight());
  ringFill.setColorAt(0, palette::color(palette::kViolet));
  ringFill.setColorAt(0.55, palette::color(palette::kPurple));
  ringFill.setColorAt(1, palette::color(palette::kGrape));
  painter.setBrush(ringFill);
  painter.drawPath(gate);

  painter.setBrush(QColor(0x14, 0x0A, 0x2E));
  // Taking 1 off top and bottom undoes the cutting overlap, so this floor is exactly as thick as
  // the ring.
  painter.drawRect(notch.adjusted(0, 1, 0, -1));
  drawLaneBars(painter, notch.adjusted(side * 0.035, ring * 0.12, -side * 0.035, -ring * 0.12),
               0.9);

  QLinearGradient zFill(s.topLeft(), s.bottomLeft());
  // The gradient spans the whole square, but the Z covers only 0.27 to 0.73 of its height. These
  // stops put the colour change on the glyph.
  zFill.setColorAt(0.25, Qt::white);
  zFill.setColorAt(0.8, palette::color(palette::kLavender));
  painter.setBrush(zFill);
  painter.drawPath(zGlyph(s));
  painter.restore();
}

QRectF drawWordmark(QPainter& painter, const QRectF& box, Qt::Alignment align,
                    const QColor& tagline) {
  const double h = box.height();
  const QRectF nameBox(box.left(), box.top(), box.width(), h * 0.66);
  QPainterPath name = paint_kit::fittedText(QStringLiteral("ZELVORA"),
                                            paint_kit::brandFont(h * 0.8, true, h * 0.05), nameBox,
                                            0.2, align | Qt::AlignTop);
  // The tagline and rule are laid out from the painted bounds of the name, not from its box, so
  // they follow the name wherever `align` puts it.
  const QRectF nameInk = name.boundingRect();

  painter.save();
  QLinearGradient fill(nameInk.topLeft(), nameInk.bottomLeft());
  fill.setColorAt(0, Qt::white);
  fill.setColorAt(1, QColor(0xE6, 0xDA, 0xFF));
  paint_kit::fillHeavy(painter, name, fill, h * 0.018);

  // The tagline is tracked out to the name's width, with a purple rule on its left.
  const double tagH = h * 0.2;
  const double ruleW = nameInk.width() * 0.12;
  // The left edge leaves room for the rule and a gap, and the width gives up the same amount, so
  // the right edge lands on the name's right edge.
  const QRectF tagBox(nameInk.left() + ruleW + h * 0.05, box.bottom() - tagH,
                      nameInk.width() - ruleW - h * 0.05, tagH);
  QPainterPath tag = paint_kit::fittedText(QStringLiteral("GRAND PRIX SYSTEM"),
                                           paint_kit::brandFont(tagH * 1.3, true, tagH * 0.42),
                                           tagBox, 0.2, Qt::AlignRight | Qt::AlignVCenter);
  paint_kit::fillHeavy(painter, tag, tagline, 0);
  const QRectF tagInk = tag.boundingRect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::color(palette::kPurple));
  // The rule ends 0.05 h before the tagline's real ink, so it grows to fill the space when the
  // tagline comes out narrower than its box.
  painter.drawPath(
      paint_kit::slanted(QRectF(nameInk.left() + h * 0.02, tagInk.top(),
                                tagInk.left() - nameInk.left() - h * 0.07, tagInk.height()),
                         0.4));
  painter.restore();
  return nameInk.united(tagInk);
}

QRectF drawLockup(QPainter& painter, const QRectF& box) {
  const double h = box.height();
  const QRectF mark(box.left(), box.top(), h, h);
  drawGateMark(painter, mark);
  // At height 100 the words start 110 from the left and 17 down and are 66 high, which leaves 17
  // below and centres them on the mark. The box must be wider than 1.1 times its height.
  const QRectF words(box.left() + h * 1.1, box.top() + h * 0.17, box.width() - h * 1.1, h * 0.66);
  return mark.united(drawWordmark(painter, words, Qt::AlignLeft));
}

}  // namespace brand_marks
