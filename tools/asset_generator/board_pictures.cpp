/*
 * Paints the smaller board artwork: bar buttons, medals, crowns, the podium, bracket triangles and
 * statistic icons. The one public function queues each picture with its file name, design size,
 * pixel scale and a function that draws it later in design units. Places count from 0 in the code
 * and from 1 in file names and printed digits. Several helpers pass state through the painter: the
 * button glyphs use the brush their caller has set, and the statistic icons draw with the pen
 * their badge leaves behind.
 */
#include "asset_generator/board_pictures.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "asset_generator/brand_marks.h"
#include "asset_generator/metal.h"
#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"
#include "asset_generator/shadows.h"

namespace {

using palette::color;

// --- Bottom bar -------------------------------------------------------------------------------

void gridGlyph(QPainter& p, const QRectF& r) {
  // Three cells of 24% leave two gaps of 14%. In the 30-unit glyph box that is 7.2 per cell and
  // 4.2 per gap. The rows reuse these widths, so the box must be square.
  const double cell = r.width() * 0.24;
  const double gap = (r.width() - 3 * cell) / 2;
  p.setPen(Qt::NoPen);
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row)
      p.drawRoundedRect(
          QRectF(r.left() + c * (cell + gap), r.top() + row * (cell + gap), cell, cell), 2, 2);
}

// Draws three rows, each a dot with a bar that gets shorter down the list, filled with the
// caller's brush.
void rankingGlyph(QPainter& p, const QRectF& r) {
  const double rowH = r.height() / 3;
  const double lengths[] = {1.0, 0.8, 0.6};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    // The margin of 0.18 above and below the 0.64 of content centres each row in its third of the
    // height.
    const double y = r.top() + i * rowH + rowH * 0.18;
    const double h = rowH * 0.64;
    p.drawEllipse(QRectF(r.left(), y, h, h));
    // The bar starts 1.4 dot widths in. In a 30-unit box the dot is 6.4 wide and the bars are
    // about 20.4, 16.3 and 12.2 long.
    p.drawPath(paint_kit::slanted(
        QRectF(r.left() + h * 1.4, y + h * 0.15, (r.width() - h * 1.5) * lengths[i], h * 0.7),
        0.5));
  }
}

void bracketGlyph(QPainter& p, const QRectF& r) {
  QPainterPath tree;
  const double x0 = r.left() + 2, x1 = r.left() + r.width() * 0.42,
               x2 = r.left() + r.width() * 0.78;
  const double ys[] = {0.08, 0.36, 0.64, 0.92};
  // Each turn joins two entry lines with an upright and leads one line on from its middle.
  for (int pair = 0; pair < 2; ++pair) {
    const double a = r.top() + r.height() * ys[2 * pair];
    const double b = r.top() + r.height() * ys[2 * pair + 1];
    tree.moveTo(x0, a);
    tree.lineTo(x1, a);
    tree.lineTo(x1, b);
    tree.lineTo(x0, b);
    tree.moveTo(x1, (a + b) / 2);
    tree.lineTo(x2, (a + b) / 2);
  }
  // These are the middles of the two pairs above, (0.08 + 0.36) / 2 and (0.64 + 0.92) / 2. If the
  // entry heights change, these must change too, or the last upright misses the lines it joins.
  const double m1 = r.top() + r.height() * 0.22, m2 = r.top() + r.height() * 0.78;
  tree.moveTo(x2, m1);
  tree.lineTo(x2, m2);
  tree.moveTo(x2, r.center().y());
  tree.lineTo(r.right(), r.center().y());
  // The caller hands over its colour in the brush only, so the stroke takes it from there. This
  // must happen before the brush is cleared, and it is cleared so that the open path is not
  // filled.
  p.setPen(QPen(p.brush().color(), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tree);
}

void podiumGlyph(QPainter& p, const QRectF& r) {
  const double w = r.width() / 3;
  const double heights[] = {0.45, 0.7, 0.3};
  const int order[] = {1, 0, 2};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    const double h = r.height() * heights[i];
    p.drawRect(
        QRectF(r.left() + order[i] * w + (order[i] == 0 ? 0 : 0.5), r.bottom() - h, w - 1, h));
  }
  // A four-point star over the winner's step.
  const QPointF c(r.center().x(), r.top() + r.height() * 0.14);
  const double a = r.width() * 0.14, b = a * 0.35;
  QPolygonF star;
  for (int i = 0; i < 8; ++i) {
    // Eight points alternate between the long and the short radius. The quarter turn back puts the
    // first tip straight up.
    const double angle = i * std::numbers::pi / 4 - std::numbers::pi / 2;
    const double len = (i % 2 == 0) ? a : b;
    star << c + QPointF(std::cos(angle) * len, std::sin(angle) * len);
  }
  p.drawPolygon(star);
}

// Paints one button of the bottom bar in its selected or its plain state; board runs from 0 to 3.
void paintBarButton(QPainter& p, const QSizeF& s, int board, bool selected) {
  // The 5-unit inset leaves room around the tile for the glow. Of the 70 units, 60 are left for
  // the tile and 30 for the glyph.
  const QRectF tile = QRectF(QPointF(0, 0), s).adjusted(5, 5, -5, -5);
  const QColor glow = selected ? color(palette::kViolet, 200) : QColor(0, 0, 0, 140);
  withGlow(p, s, glow, selected ? 7 : 4, {0, selected ? 0.0 : 2.0}, [&](QPainter& q) {
    if (selected) {
      QLinearGradient g(tile.topLeft(), tile.bottomRight());
      g.setColorAt(0, color(palette::kViolet));
      g.setColorAt(0.55, color(palette::kPurple));
      g.setColorAt(1, color(palette::kGrape));
      q.setBrush(g);
      q.setPen(QPen(QColor(255, 255, 255, 150), 1.6));
    } else {
      QLinearGradient g(tile.topLeft(), tile.bottomLeft());
      g.setColorAt(0, QColor(0x22, 0x18, 0x44, 240));
      g.setColorAt(1, QColor(0x12, 0x0C, 0x26, 240));
      q.setBrush(g);
      q.setPen(QPen(color(palette::kViolet, 130), 1.6));
    }
    q.drawRoundedRect(tile, 15, 15);
    const QColor ink = selected ? QColor(Qt::white) : color(palette::kLavender);
    // The glyph painters choose no colour themselves, so this brush has to be set after the tile
    // is drawn and before any of them runs.
    q.setBrush(ink);
    const QRectF glyph = tile.adjusted(15, 15, -15, -15);
    switch (board) {
      case 0:
        gridGlyph(q, glyph);
        break;
      case 1:
        rankingGlyph(q, glyph);
        break;
      case 2:
        bracketGlyph(q, glyph);
        break;
      // Board 3 lands here, as would any other number.
      default:
        podiumGlyph(q, glyph);
        break;
    }
  });
}

// --- Medals and crowns ------------------------------------------------------------------------

QColor engraving(int place) {
  // The place counts from 0, so 1 is second place. Its digit is a dark grey and the other two are
  // a dark brown.
  return place == 1 ? QColor(0x2E, 0x2E, 0x36) : QColor(0x3A, 0x22, 0x02);
}

// A round medal over a slanted purple ribbon, as wide as the medal column's 42 × 34 box.
void paintMedal(QPainter& p, const QSizeF& s, int place) {
  const QRgb metal = placeMetal(place);
  const QPointF c(s.width() / 2, s.height() / 2);
  // In a height of 34 the radius is about 15.6, which leaves roughly 5 units of ribbon showing on
  // each side of the disc.
  const double r = s.height() * 0.46;
  QPainterPath ribbon;
  const double top = c.y() - 5.5, bottom = c.y() + 5.5;
  // The outline goes clockwise from the top left. The middle points are pulled inwards to cut a
  // notch into each end, and the lower corners sit 2 units further left than the upper ones, which
  // gives the slant.
  ribbon.moveTo(2.5, top);
  ribbon.lineTo(s.width() - 0.5, top);
  ribbon.lineTo(s.width() - 3.5, c.y());
  ribbon.lineTo(s.width() - 2.5, bottom);
  ribbon.lineTo(0.5, bottom);
  ribbon.lineTo(3.5, c.y());
  ribbon.closeSubpath();
  QLinearGradient band(0, top, 0, bottom);
  band.setColorAt(0, color(palette::kViolet));
  band.setColorAt(1, color(palette::kGrape));
  p.setPen(Qt::NoPen);
  p.setBrush(band);
  p.drawPath(ribbon);
  // The ribbon is painted first because the disc covers its middle. The metal shading spans
  // exactly the disc's height.
  p.setBrush(metalFill(metal, QRectF(0, c.y() - r, s.width(), 2 * r)));
  p.setPen(QPen(QColor::fromRgba(metal).darker(170), 1.2));
  p.drawEllipse(c, r, r);
  p.setPen(QPen(QColor(255, 255, 255, 110), 0.7));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r - 2.4, r - 2.4);
  // The digit's box is 1.24 radii high and centred on the disc, so the number stays clear of the
  // inner ring.
  const QPainterPath digit =
      paint_kit::fittedText(QString::number(place + 1), paint_kit::brandFont(20, true),
                            QRectF(c.x() - r, c.y() - r * 0.62, 2 * r, r * 1.24), 0.12);
  paint_kit::fillHeavy(p, digit, engraving(place), 0.5);
}

// A crown for the podium's avatars, leaning a little; the screens move it right by about a
// twelfth of its width, so it is drawn that much left of centre.
void paintCrown(QPainter& p, const QSizeF& s, int place) {
  const QRgb metal = placeMetal(place);
  withGlow(p, s, QColor::fromRgba(metal).darker(120), 8, {0, 0}, [&](QPainter& q) {
    // Moves the origin to the middle of the crown's lower edge, so the shape below extends upwards
    // with negative y. The share 0.415 lies 0.085 left of centre, about a twelfth. The translation
    // comes first, so that the crown tilts about its own foot.
    q.translate(s.width() * 0.415, s.height() - 12);
    q.rotate(-7);
    QPainterPath crown;
    crown.moveTo(-58, -26);
    crown.lineTo(-68, -88);
    crown.lineTo(-30, -52);
    crown.lineTo(0, -100);
    crown.lineTo(30, -52);
    crown.lineTo(68, -88);
    crown.lineTo(58, -26);
    crown.closeSubpath();
    QPainterPath band;
    band.addRoundedRect(QRectF(-62, -30, 124, 30), 7, 7);
    const QRectF area(-70, -110, 140, 110);
    q.setPen(
        QPen(QColor::fromRgba(metal).darker(175), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    q.setBrush(metalFill(metal, area));
    // The band overlaps the crown's foot by 4 units. Uniting the two gives a single outline, with
    // no stroke running across the overlap.
    q.drawPath(crown.united(band));
    // The balls sit on the crown's three upper points. Their coordinates repeat those of the path
    // above and must move with them.
    for (const QPointF tip : {QPointF(-68, -88), QPointF(0, -100), QPointF(68, -88)})
      q.drawEllipse(tip, 8.5, 8.5);
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(255, 255, 255, 90));
    q.drawPath(paint_kit::slanted(QRectF(-50, -27, 70, 5), 0.8));
    // The jewel carries the place number.
    q.setBrush(QColor::fromRgba(metal).darker(175));
    // The dark disc of radius 17 shows as a rim 3 wide around the jewel of radius 14 drawn over
    // it.
    q.drawEllipse(QPointF(0, -15), 17, 17);
    QRadialGradient gem(QPointF(-4, -20), 18);
    gem.setColorAt(0, color(palette::kViolet));
    gem.setColorAt(1, color(palette::kGrape));
    q.setBrush(gem);
    q.drawEllipse(QPointF(0, -15), 14, 14);
    const QPainterPath digit = paint_kit::fittedText(
        QString::number(place + 1), paint_kit::brandFont(22, true), QRectF(-12, -26, 24, 22), 0.12);
    paint_kit::fillHeavy(q, digit, QColor(Qt::white), 0.4);
  });
  // A small sparkle at the crown's upper right.
  const QPointF c(s.width() * 0.86, s.height() * 0.2);
  // Drawn with the outer painter after the glow pass, so the sparkle is neither tilted with the
  // crown nor given its glow.
  QPolygonF star;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4;
    const double len = (i % 2 == 0) ? 13 : 3.5;
    star << c + QPointF(std::cos(angle) * len, std::sin(angle) * len);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 230));
  p.drawPolygon(star);
}

// --- Podium -----------------------------------------------------------------------------------

struct Step {
  // The x range of a step, the y of the back edge of its upper face, and the depth of that face.
  // The front therefore starts at top + face.
  double left, right, top, face;
  // Counted from 0; it picks the metal of the front edge.
  int place;
};

// The podium under the three big cards, 1027 wide and drawn from 360 below the podium area's
// top, so the steps' upper faces sit where the cards' avatars end.
void paintPodium(QPainter& p, const QSizeF& s) {
  // The rays are painted at half size, blurred and stretched, so the blur of 8 acts like 16 in the
  // finished picture.
  const QImage rays = [&] {
    QImage layer = paint_kit::transparentCanvas(static_cast<int>(s.width() / 2),
                                                static_cast<int>(s.height() / 2));
    QPainter q(&layer);
    paint_kit::prepare(q);
    q.scale(0.5, 0.5);
    q.setPen(Qt::NoPen);
    const QPointF origin(s.width() / 2, 300);
    // Nine rays stand 15 degrees apart, from -150 to -30 degrees. As y grows downwards, -90 points
    // straight up. Each ray is 6 degrees wide.
    for (int i = -4; i <= 4; ++i) {
      const double a = (i * 15 - 90) * std::numbers::pi / 180;
      const double spread = 3 * std::numbers::pi / 180;
      // The light has faded out at 420 while the ray reaches 600, so its cut-off outer edge is not
      // seen.
      QLinearGradient g(origin, origin + QPointF(std::cos(a), std::sin(a)) * 420);
      g.setColorAt(0, color(palette::kLavender, 60));
      g.setColorAt(1, color(palette::kLavender, 0));
      q.setBrush(g);
      QPolygonF ray;
      ray << origin << origin + QPointF(std::cos(a - spread), std::sin(a - spread)) * 600
          << origin + QPointF(std::cos(a + spread), std::sin(a + spread)) * 600;
      q.drawPolygon(ray);
    }
    // Ends the painter before the blur works on the image it was drawing to.
    q.end();
    paint_kit::blur(layer, 8);
    return layer;
  }();
  p.drawImage(QRectF(QPointF(0, 0), s), rays);

  QRadialGradient halo(QPointF(s.width() / 2, 300), 520);
  halo.setColorAt(0, color(palette::kPurple, 120));
  halo.setColorAt(1, color(palette::kPurple, 0));
  p.fillRect(QRectF(QPointF(0, 0), s), halo);

  QRadialGradient floor(QPointF(s.width() / 2, s.height() - 12), s.width() * 0.48);
  floor.setColorAt(0, QColor(0, 0, 0, 170));
  floor.setColorAt(1, QColor(0, 0, 0, 0));
  p.save();
  // The move, squash and move back flatten the round shadow to 8% of its height while its centre
  // line, 12 above the bottom, stays in place. A radius of about 493 becomes some 39 units upwards
  // and downwards.
  p.translate(0, s.height() - 12);
  p.scale(1, 0.08);
  p.translate(0, -(s.height() - 12));
  // The rectangle is twice as tall as the picture because it is squashed too. For a height of 560
  // it covers about y 504 to 594, which takes in the whole visible shadow.
  p.fillRect(QRectF(0, 0, s.width(), s.height() * 2), floor);
  p.restore();

  // Second and third place come first and the winner last, so that the middle step covers its
  // neighbours' edges where they meet at x 342 and 685.
  const Step steps[] = {{8, 342, 333, 60, 1}, {685, 1019, 396, 50, 2}, {342, 685, 246, 60, 0}};
  for (const Step& st : steps) {
    // The front reaches from the upper face down to the bottom of the picture. The winner's starts
    // at 246 + 60 = 306 and is 254 high at a height of 560.
    const QRectF front(st.left, st.top + st.face, st.right - st.left,
                       s.height() - st.top - st.face);
    QLinearGradient g(front.topLeft(), front.bottomLeft());
    g.setColorAt(0, QColor(0x32, 0x18, 0x6E));
    g.setColorAt(0.5, QColor(0x1A, 0x0D, 0x3C));
    g.setColorAt(1, QColor(0x0A, 0x06, 0x16));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(front);
    p.save();
    // The slanted stripes start 80 left of the front and lean past its sides; the clip trims them
    // to it.
    p.setClipRect(front);
    p.setBrush(QColor(255, 255, 255, 12));
    for (double x = front.left() - 80; x < front.right(); x += 120)
      p.drawPath(paint_kit::slanted(QRectF(x, front.top(), 36, front.height()), 0.4));
    p.restore();
    p.setPen(QPen(color(palette::kLavender, 50), 1.5));
    p.drawLine(front.topLeft(), front.bottomLeft());
    p.drawLine(front.topRight(), front.bottomRight());

    QPolygonF top;
    // The back edge is 22 shorter at each end than the front edge, which makes the face look as if
    // it recedes.
    top << QPointF(st.left + 22, st.top) << QPointF(st.right - 22, st.top)
        << QPointF(st.right, st.top + st.face) << QPointF(st.left, st.top + st.face);
    QLinearGradient tg(0, st.top, 0, st.top + st.face);
    tg.setColorAt(0, QColor(0x2A, 0x16, 0x5C));
    tg.setColorAt(1, QColor(0x46, 0x26, 0x92));
    p.setPen(Qt::NoPen);
    p.setBrush(tg);
    p.drawPolygon(top);

    const QColor edge = QColor::fromRgba(placeMetal(st.place));
    // The glow is strongest on the front edge and gone 18 above and below it, so it lights both
    // the upper face and the front.
    QLinearGradient glow(0, st.top + st.face - 18, 0, st.top + st.face + 18);
    glow.setColorAt(0, QColor(edge.red(), edge.green(), edge.blue(), 0));
    glow.setColorAt(0.5, QColor(edge.red(), edge.green(), edge.blue(), 110));
    glow.setColorAt(1, QColor(edge.red(), edge.green(), edge.blue(), 0));
    p.fillRect(QRectF(st.left, st.top + st.face - 18, st.right - st.left, 36), glow);
    p.setBrush(metalFill(placeMetal(st.place), QRectF(0, st.top + st.face - 3, 1, 6)));
    // The metal strip is 5 high and straddles the edge, hiding the seam between the upper face and
    // the front.
    p.drawRect(QRectF(st.left, st.top + st.face - 2.5, st.right - st.left, 5));
  }
}

// --- Bracket triangles and statistic icons ---------------------------------------------------

void paintTriangle(QPainter& p, const QSizeF& s, QRgb tint) {
  // The triangle points right. The small insets leave room for the 1.2 stroke, which would
  // otherwise be cut off at the canvas edge.
  QPainterPath tri;
  tri.moveTo(1.2, 1.5);
  tri.lineTo(s.width() - 1, s.height() / 2);
  tri.lineTo(1.2, s.height() - 1.5);
  tri.closeSubpath();
  QLinearGradient g(0, 0, s.width(), 0);
  g.setColorAt(0, QColor::fromRgba(tint).lighter(120));
  g.setColorAt(1, QColor::fromRgba(tint));
  // The stroke has the same gradient as the fill, so it is not seen as an outline and its round
  // joins soften the corners.
  p.setPen(QPen(QBrush(g), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(g);
  p.drawPath(tri);
}

// Paints the disc shared by the statistic icons. It must run first: it covers the middle and
// leaves the painter with a white round pen and no brush for the symbol.
void statBadge(QPainter& p, const QSizeF& s, const QColor& accent) {
  // The inset of 2.5 keeps the outer half of the 2.6 ring, 1.3 wide, inside the canvas.
  const QRectF disc = QRectF(QPointF(0, 0), s).adjusted(2.5, 2.5, -2.5, -2.5);
  QLinearGradient g(disc.topLeft(), disc.bottomLeft());
  g.setColorAt(0, QColor(0x2A, 0x18, 0x56));
  g.setColorAt(1, QColor(0x10, 0x09, 0x22));
  p.setPen(QPen(accent, 2.6));
  p.setBrush(g);
  p.drawEllipse(disc);
  p.setPen(QPen(Qt::white, 2.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

void paintFlightTime(QPainter& p, const QSizeF& s) {
  statBadge(p, s, color(palette::kViolet));
  // The watch sits 2 below the middle to make room for its button. On 50 units its body spans y 16
  // to 38, with the button's bar at 12.
  const QPointF c(s.width() / 2, s.height() / 2 + 2);
  p.drawEllipse(c, 11, 11);
  p.drawLine(QPointF(c.x(), c.y() - 11), QPointF(c.x(), c.y() - 15));
  p.drawLine(QPointF(c.x() - 4, c.y() - 15), QPointF(c.x() + 4, c.y() - 15));
  // Only the hand gets this colour, so the pen changes after the body is drawn.
  p.setPen(QPen(color(palette::kLavender), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(5, -5));
}

void paintTakeOffs(QPainter& p, const QSizeF& s) {
  statBadge(p, s, color(palette::kLaneGreen));
  // At a height of 50 the ground line lies at 36, and the arrows run between 14 and 31, so they
  // stop short of it.
  const double base = s.height() / 2 + 11;
  p.drawLine(QPointF(13, base), QPointF(s.width() - 13, base));
  // The two arrows are separate paths because each is drawn with its own pen: take-off in the
  // badge's white, landing in light green.
  QPainterPath up, down;
  up.moveTo(19, base - 5);
  up.lineTo(19, 14);
  up.moveTo(14, 19);
  up.lineTo(19, 14);
  up.lineTo(24, 19);
  down.moveTo(31, 14);
  down.lineTo(31, base - 5);
  down.moveTo(26, base - 10);
  down.lineTo(31, base - 5);
  down.lineTo(36, base - 10);
  p.drawPath(up);
  p.setPen(QPen(color(palette::kLaneGreen).lighter(140), 2.8, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.drawPath(down);
}

void paintCrashes(QPainter& p, const QSizeF& s) {
  const QColor red(0xE2, 0x25, 0x12);
  statBadge(p, s, red);
  const QPointF c(s.width() / 2, s.height() / 2);
  QPolygonF burst;
  for (int i = 0; i < 16; ++i) {
    // Sixteen points 22.5 degrees apart make eight spikes. The extra 0.2 radians, about 11
    // degrees, turns the burst so that no spike points straight up or sideways.
    const double angle = i * std::numbers::pi / 8 + 0.2;
    const double len = (i % 2 == 0) ? 14 : 6.5;
    burst << c + QPointF(std::cos(angle) * len, std::sin(angle) * len);
  }
  // The badge leaves no brush, so the burst has to set its own fill.
  p.setBrush(QColor(0xFF, 0x8A, 0x5C));
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolygon(burst);
}

}  // namespace

// Appends the pictures to the list. Nothing is painted here, so the size given with each entry is
// what its painter later works in.
void addBoardPictures(std::vector<PictureSpec>& specs) {
  for (int board = 0; board < 4; ++board) {
    for (bool selected : {false, true}) {
      // The letter gives the state, A for plain and B for selected, so board 0 yields btn_01A.png
      // and btn_01B.png.
      const QString name =
          QStringLiteral("images/btn_0%1%2.png").arg(board + 1).arg(selected ? 'B' : 'A');
      // The lambda copies board and selected because the loop variables are gone by the time it
      // runs.
      specs.push_back({name, {70, 70}, 2, [board, selected](QPainter& p, const QSizeF& s) {
                         paintBarButton(p, s, board, selected);
                       }});
    }
  }
  for (int place = 0; place < 3; ++place) {
    // The small medal gets a scale of 4 where the other pictures here get 2, so its 42 × 34 units
    // become 168 × 136 pixels.
    specs.push_back({QStringLiteral("images/top%1_icon.png").arg(place + 1),
                     {42, 34},
                     4,
                     [place](QPainter& p, const QSizeF& s) { paintMedal(p, s, place); }});
    // The crown's name differs from the medal's only by a space and a 2, which are part of the
    // file name.
    specs.push_back({QStringLiteral("images/top%1_icon 2.png").arg(place + 1),
                     {172, 140},
                     2,
                     [place](QPainter& p, const QSizeF& s) { paintCrown(p, s, place); }});
  }
  specs.push_back({QStringLiteral("images/top3_bg.png"), {1027, 560}, 2, paintPodium});
  specs.push_back(
      {QStringLiteral("images/color_sanJiao01.png"), {13, 20}, 2, [](QPainter& p, const QSizeF& s) {
         // Both triangles share one painter and differ only in tint; the lambda supplies the
         // colour that the stored function's signature has no room for.
         paintTriangle(p, s, palette::kBracketYellow);
       }});
  specs.push_back(
      {QStringLiteral("images/color_sanJiao02.png"), {13, 20}, 2, [](QPainter& p, const QSizeF& s) {
         paintTriangle(p, s, palette::kBracketPink);
       }});
  specs.push_back({QStringLiteral("images/fly_time_icon.png"), {50, 50}, 2, paintFlightTime});
  specs.push_back({QStringLiteral("images/fly_good_icon.png"), {50, 50}, 2, paintTakeOffs});
  specs.push_back({QStringLiteral("images/fly_bad_icon.png"), {50, 50}, 2, paintCrashes});
}
