/*
 * Paints the full-screen backgrounds and queues each one as a picture description whose stored
 * function does the drawing later. The boards share one layered routine steered by a small
 * description of glows, seed, title and optional parts. The sign-in and camera pages have painters
 * of their own, the camera page reusing the beams, grid and floor. Light is mostly added to a dark
 * base, and the random beams and streaks take their places from a seeded generator, so a look is
 * changed through its seed.
 */
#include "asset_generator/backgrounds.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "asset_generator/brand_marks.h"
#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"

namespace {

using palette::color;

// What tells one dark stage from another: where its light sits, which beams cross it and which
// board name stands in its top-right corner.
struct StageLook {
  // Glow centres are in the painter's units. Left unset, a glow sits at the top-left corner, so
  // each look sets both.
  QPointF mainGlow;
  QRgb mainGlowColor = palette::kPurple;
  QPointF sideGlow;
  uint32_t seed = 1;
  // An empty title drops the whole title block, with its lane bars, rule and tag line.
  QString title;
  bool floor = false;
  // On by default, so a look for a page without a bottom bar must switch it off.
  bool dock = true;
  bool spotlight = false;
};

// Adds a round glow that falls off quickly: the alpha drops to 35% at 45% of the radius and to
// zero at the rim. An alpha of 96 is thus about 34 at 450 units of a 1000 radius.
void radialGlow(QPainter& p, const QPointF& centre, double radius, const QColor& c) {
  QRadialGradient g(centre, radius);
  g.setColorAt(0, c);
  QColor mid = c;
  mid.setAlphaF(c.alphaF() * 0.35);
  g.setColorAt(0.45, mid);
  g.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
  p.save();
  // Plus mode adds the colour to what is there, so overlapping glows brighten each other. The save
  // and restore keep the mode from reaching later layers.
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  // The square just encloses the circle. Past the radius the gradient stays at its last, clear
  // stop, so the corners add nothing.
  p.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), g);
  p.restore();
}

// Soft light painted at a quarter of the size, blurred and scaled up: cheap and smooth.
QImage softLayer(const QSizeF& size, const std::function<void(QPainter&)>& paint, int blurPx) {
  // A 1920 × 1080 picture gets a 480 × 270 layer. The blur runs on that small layer, so a radius
  // of 6 there spreads like 24 at full size.
  const double k = 0.25;
  QImage layer = paint_kit::transparentCanvas(static_cast<int>(size.width() * k),
                                              static_cast<int>(size.height() * k));
  {
    // The inner scope ends the painter before the blur changes the image's pixels.
    QPainter q(&layer);
    paint_kit::prepare(q);
    // With this scale the callback can draw in full-size coordinates and need not know about the
    // reduction.
    q.scale(k, k);
    paint(q);
  }
  paint_kit::blur(layer, blurPx);
  return layer;
}

// Draws seven slanted beams, fading downwards, into one soft layer and adds that layer to the
// picture.
void paintBeams(QPainter& p, const QSizeF& s, uint32_t seed) {
  paint_kit::Rng rng(seed);
  const QImage beams = softLayer(
      s,
      [&](QPainter& q) {
        q.setPen(Qt::NoPen);
        for (int i = 0; i < 7; ++i) {
          // Each beam takes its position, width and strength from the generator in this order. An
          // extra draw in between would shift all the beams after it, for every seed in use.
          const double x = rng.range(-200, s.width());
          const double w = rng.range(40, 240);
          QLinearGradient g(0, 0, 0, s.height());
          // The strength is the alpha at the top. It falls to a third at 70% of the height and to
          // zero at the bottom, so 30 becomes 10 and then 0.
          const int a = static_cast<int>(rng.range(14, 38));
          g.setColorAt(0, color(palette::kViolet, a));
          g.setColorAt(0.7, color(palette::kPurple, a / 3));
          g.setColorAt(1, color(palette::kPurple, 0));
          q.setBrush(g);
          // The beam runs 60 units past the top and bottom edges, which keeps its blurred ends out
          // of view.
          q.drawPath(paint_kit::slanted(QRectF(x, -60, w, s.height() + 120), 0.4));
        }
      },
      6);
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.drawImage(QRectF(QPointF(0, 0), s), beams);
  p.restore();
}

// Draws dots on a 48-unit raster with faint lines through them, starting half a step in. At 1920 ×
// 1080 that makes 40 columns and 22 rows, the last row at y 1032.
void paintGrid(QPainter& p, const QSizeF& s) {
  const double step = 48;
  p.save();
  for (double y = step / 2; y < s.height(); y += step) {
    // The grid fades towards the top so headers stay calm.
    const int a = static_cast<int>(6 + 16 * (y / s.height()));
    // Lines get a third of the dots' alpha. From the first row to the last the dots go from 6 to
    // 21 and the lines from 2 to 7.
    p.setPen(QPen(QColor(0xB8, 0x9C, 0xFF, a / 3), 1));
    p.drawLine(QPointF(0, y), QPointF(s.width(), y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xB4, 0xFF, a));
    for (double x = step / 2; x < s.width(); x += step) p.drawEllipse(QPointF(x, y), 1.3, 1.3);
  }
  // The vertical lines cross all rows, so they need a gradient to follow the same fade as the rows
  // do step by step.
  for (double x = step / 2; x < s.width(); x += step) {
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, QColor(0xB8, 0x9C, 0xFF, 0));
    g.setColorAt(1, QColor(0xB8, 0x9C, 0xFF, 8));
    p.setPen(QPen(QBrush(g), 1));
    p.drawLine(QPointF(x, 0), QPointF(x, s.height()));
  }
  p.restore();
}

void paintStreaks(QPainter& p, const QSizeF& s, uint32_t seed) {
  // The seed is changed so that the streaks do not follow the numbers paintBeams draws from the
  // same look: 11 becomes 80 here.
  paint_kit::Rng rng(seed * 7 + 3);
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  for (int i = 0; i < 9; ++i) {
    const double y = rng.range(0, s.height());
    const double len = rng.range(180, 520);
    // Streaks start near the left or the right side. At a width of 1920 a left one ends at 780 at
    // the latest and a right one starts at 1400 or later, which keeps the middle free. Both
    // branches draw one number, so the choice does not shift the sequence.
    const double x =
        rng.unit() < 0.5 ? rng.range(-100, 260) : rng.range(s.width() - 520, s.width());
    const QPointF a(x, y);
    // The end rises by 0.4 × 0.35 = 0.14 of the length, so a streak of 500 climbs 70.
    const QPointF b(x + len, y - len * 0.4 * 0.35);
    QLinearGradient g(a, b);
    g.setColorAt(0, color(palette::kLavender, 0));
    g.setColorAt(0.6, color(palette::kLavender, static_cast<int>(rng.range(40, 90))));
    g.setColorAt(1, color(palette::kLavender, 0));
    p.setPen(QPen(QBrush(g), rng.range(1.2, 2.6), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
  }
  p.restore();
}

// Draws a floor in perspective: spokes from a vanishing point just below the middle, crossed by
// level lines.
void paintFloor(QPainter& p, const QSizeF& s) {
  const QPointF vanish(s.width() / 2, s.height() * 0.52);
  p.save();
  // The clip starts 40 below the vanishing point and so hides the knot where all the spokes meet.
  p.setClipRect(QRectF(0, vanish.y() + 40, s.width(), s.height()));
  for (int i = -14; i <= 14; ++i) {
    // The spokes end 160 apart and 20 below the picture. The outermost end far beyond the sides,
    // at x 3200 for a width of 1920, so that the flat spokes fill the lower corners.
    const QPointF end(s.width() / 2 + i * 160, s.height() + 20);
    QLinearGradient g(vanish, end);
    g.setColorAt(0, color(palette::kViolet, 0));
    g.setColorAt(1, color(palette::kViolet, 40));
    p.setPen(QPen(QBrush(g), 1.4));
    p.drawLine(vanish, end);
  }
  for (int i = 1; i < 12; ++i) {
    const double t = std::pow(i / 11.0, 2.2);
    const double y = vanish.y() + 40 + t * (s.height() - vanish.y() - 40);
    p.setPen(QPen(color(palette::kViolet, static_cast<int>(10 + 34 * t)), 1.2));
    p.drawLine(QPointF(0, y), QPointF(s.width(), y));
  }
  p.restore();
}

// Sets the title in the top-right corner with bars to its left and a rule and tag line below.
void paintTitle(QPainter& p, const QSizeF& s, const QString& title) {
  const double right = s.width() - 56;
  const QRectF titleBox(right - 700, 52, 700, 52);
  const QPainterPath text = paint_kit::fittedText(title, paint_kit::brandFont(56, true, 4),
                                                  titleBox, 0.2, Qt::AlignRight | Qt::AlignVCenter);
  paint_kit::fillHeavy(p, text, QColor(Qt::white), 1.2);
  // The ornaments hang on the real outline of the letters, not on the box, so they follow a short
  // or shrunken title. The bars end 24 to the left of the first letter.
  const QRectF ink = text.boundingRect();
  brand_marks::drawLaneBars(p, QRectF(ink.left() - 96, ink.center().y() - 7, 72, 14));
  QLinearGradient rule(right - 620, 0, right, 0);
  rule.setColorAt(0, color(palette::kViolet, 0));
  rule.setColorAt(1, color(palette::kViolet, 200));
  p.fillRect(QRectF(right - 620, ink.bottom() + 16, 620, 3), rule);
  const QPainterPath tag = paint_kit::fittedText(
      QStringLiteral("ZELVORA GRAND PRIX SYSTEM"), paint_kit::brandFont(17, true, 5),
      QRectF(right - 620, ink.bottom() + 26, 620, 20), 0.15, Qt::AlignRight | Qt::AlignTop);
  paint_kit::fillHeavy(p, tag, color(palette::kLavender, 190), 0);
}

void paintDock(QPainter& p, const QSizeF& s) {
  // A quiet plate under the bottom bar (400 × 105 at the bottom right).
  const QRectF plate(s.width() - 430, s.height() - 112, 480, 130);
  QLinearGradient g(plate.topLeft(), plate.bottomLeft());
  g.setColorAt(0, QColor(0x1A, 0x10, 0x36, 200));
  g.setColorAt(1, QColor(0x06, 0x04, 0x0D, 230));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  const QPainterPath shape = paint_kit::slanted(plate, 0.4);
  p.drawPath(shape);
  p.setPen(QPen(color(palette::kViolet, 180), 2));
  // The bright edge starts 0.4 × 130 / 2 = 26 in from the plate's left, to match the slant of 0.4
  // used for the shape.
  p.drawLine(QPointF(plate.left() + 0.4 * plate.height() / 2, plate.top()),
             QPointF(s.width(), plate.top()));
  p.restore();
}

// Paints the layers from back to front; most of them add light, so the opaque base must come
// first.
void paintStage(QPainter& p, const QSizeF& s, const StageLook& look) {
  QLinearGradient base(0, 0, 0, s.height());
  base.setColorAt(0, color(palette::kNight));
  base.setColorAt(0.55, QColor(0x0C, 0x07, 0x1B));
  base.setColorAt(1, color(palette::kInk));
  p.fillRect(QRectF(QPointF(0, 0), s), base);

  radialGlow(p, look.mainGlow, 1000, color(look.mainGlowColor, 96));
  radialGlow(p, look.sideGlow, 760, color(palette::kGrape, 64));
  if (look.spotlight) {
    const QImage cone = softLayer(
        s,
        [&](QPainter& q) {
          QLinearGradient g(0, 0, 0, s.height());
          g.setColorAt(0, color(palette::kLavender, 70));
          g.setColorAt(1, color(palette::kViolet, 0));
          q.setPen(Qt::NoPen);
          q.setBrush(g);
          QPolygonF beam;
          // The cone is 240 wide above the top edge and 1240 wide at the bottom, where it has
          // faded out.
          beam << QPointF(s.width() / 2 - 120, -20) << QPointF(s.width() / 2 + 120, -20)
               << QPointF(s.width() / 2 + 620, s.height())
               << QPointF(s.width() / 2 - 620, s.height());
          q.drawPolygon(beam);
        },
        10);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(QRectF(QPointF(0, 0), s), cone);
    p.restore();
  }
  paintBeams(p, s, look.seed);
  paintGrid(p, s);
  if (look.floor) paintFloor(p, s);
  paintStreaks(p, s, look.seed);
  paint_kit::vignette(p, QRectF(QPointF(0, 0), s), QColor(0, 0, 0, 170), 0.55);
  // Title and dock come after the vignette, which would otherwise darken them near the edges.
  if (!look.title.isEmpty()) paintTitle(p, s, look.title);
  if (look.dock) paintDock(p, s);
}

void paintLoginBackground(QPainter& p, const QSizeF& s) {
  QLinearGradient base(0, 0, s.width(), s.height());
  base.setColorAt(0, QColor(0xF7, 0xF4, 0xFF));
  base.setColorAt(1, QColor(0xE9, 0xE2, 0xFA));
  p.fillRect(QRectF(QPointF(0, 0), s), base);

  // Soft violet light in two corners, clear in the middle where the black texts stand.
  const QImage light = softLayer(
      s,
      [&](QPainter& q) {
        q.setPen(Qt::NoPen);
        const struct {
          QRectF band;
          // The alpha at the middle of the band. The band rectangles are fixed for a 1920 × 1080
          // canvas and do not follow the size passed in.
          int alpha;
        } bands[] = {{{-420, -120, 620, 1000}, 110}, {{1640, 360, 640, 1000}, 110}};
        for (const auto& b : bands) {
          // Brightest along the band's middle, fading to both edges and along its length.
          QLinearGradient across(b.band.left(), 0, b.band.right(), 0);
          across.setColorAt(0, color(palette::kViolet, 0));
          across.setColorAt(0.5, color(palette::kViolet, b.alpha));
          across.setColorAt(1, color(palette::kViolet, 0));
          q.setBrush(across);
          q.drawPath(paint_kit::slanted(b.band, 0.4));
        }
      },
      14);
  // Drawn in the normal mode, unlike the light on the dark pages: adding violet to a nearly white
  // base would clip to white instead of tinting it.
  p.drawImage(QRectF(QPointF(0, 0), s), light);

  // Two large gate outlines, cut by the edges, echo the mark without competing with it.
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color(palette::kViolet, 40), 26));
  p.drawRoundedRect(QRectF(-260, 620, 760, 760), 150, 150);
  p.setPen(QPen(color(palette::kPurple, 26), 18));
  p.drawRoundedRect(QRectF(1500, -380, 700, 700), 140, 140);
  p.restore();

  // Lane colours as a thin rule along the bottom edge.
  brand_marks::drawLaneBars(p, QRectF(0, s.height() - 8, s.width(), 8), 0, 0);
}

// Builds on the same parts as the boards but with a neutral base, three purple glows, a fixed seed
// and no streaks, title or dock.
void paintCameraBackground(QPainter& p, const QSizeF& s) {
  QLinearGradient base(0, 0, 0, s.height());
  base.setColorAt(0, QColor(0x14, 0x10, 0x1E));
  base.setColorAt(1, QColor(0x07, 0x06, 0x0B));
  p.fillRect(QRectF(QPointF(0, 0), s), base);
  radialGlow(p, QPointF(s.width() * 0.5, s.height() * 0.2), 1100, color(palette::kPurple, 60));
  radialGlow(p, QPointF(s.width() * 0.05, s.height() * 0.95), 700, color(palette::kGrape, 50));
  radialGlow(p, QPointF(s.width() * 0.95, s.height() * 0.95), 700, color(palette::kGrape, 50));
  paintBeams(p, s, 41);
  paintGrid(p, s);
  paintFloor(p, s);
  paint_kit::vignette(p, QRectF(QPointF(0, 0), s), QColor(0, 0, 0, 190), 0.5);
}

// Backgrounds are drawn at 1920 × 1080 pixels, one per design unit: they are photographic in
// character and compress as JPEG, so doubling them would only add weight.
PictureSpec background(const QString& path, std::function<void(QPainter&, const QSizeF&)> paint,
                       int grain = 2) {
  return PictureSpec{path, QSizeF(1920, 1080), 1, std::move(paint), grain};
}

// The look is captured by value because the stored function outlives the local variable in
// addBackgrounds that it came from.
PictureSpec stage(const QString& path, const StageLook& look) {
  return background(path, [look](QPainter& p, const QSizeF& s) { paintStage(p, s, look); });
}

}  // namespace

// Places the glows as shares of the size, so they stay in position on a canvas that is not 1920 ×
// 1080. At that size the main glow lands at (960, 453.6).
void paintBroadcastStage(QPainter& painter, const QSizeF& size, uint32_t seed) {
  StageLook look;
  look.mainGlow = {size.width() / 2, size.height() * 0.42};
  look.sideGlow = {size.width() * 0.1, size.height() * 0.9};
  look.seed = seed;
  look.dock = false;
  look.floor = true;
  paintStage(painter, size, look);
}

// Appends to the list and leaves existing entries alone. Each look has its own seed, so no two
// boards show the same beams, and its glow positions assume the 1920 × 1080 canvas set in
// background().
void addBackgrounds(std::vector<PictureSpec>& specs) {
  specs.push_back(background(QStringLiteral("images/login_bg.jpg"), paintLoginBackground));

  StageLook all;
  all.mainGlow = {1500, 140};
  all.sideGlow = {220, 1000};
  all.seed = 11;
  all.title = QStringLiteral("ALL PILOTS");
  specs.push_back(stage(QStringLiteral("images/bg01.jpg"), all));

  StageLook top;
  top.mainGlow = {1560, 220};
  top.sideGlow = {120, 560};
  top.seed = 23;
  top.title = QStringLiteral("TOP RANKING");
  specs.push_back(stage(QStringLiteral("images/bg02.jpg"), top));

  // The group-match board covers nearly all of its background, so it carries no title.
  StageLook match;
  match.mainGlow = {960, 120};
  match.sideGlow = {1800, 1000};
  match.seed = 37;
  specs.push_back(stage(QStringLiteral("images/bg03.jpg"), match));

  StageLook podium;
  podium.mainGlow = {960, 380};
  podium.sideGlow = {160, 980};
  podium.seed = 53;
  podium.title = QStringLiteral("FINAL TOP 3");
  podium.floor = true;
  podium.spotlight = true;
  specs.push_back(stage(QStringLiteral("images/bg04.jpg"), podium));

  // The detail page's backdrop is a PNG; it has no bottom bar, so no dock either.
  StageLook detail;
  detail.mainGlow = {960, 520};
  detail.sideGlow = {1700, 120};
  detail.seed = 67;
  detail.title = QStringLiteral("PILOT DETAILS");
  detail.floor = true;
  detail.dock = false;
  // Lossless PNG keeps grain expensive, so this one goes without.
  specs.push_back(background(
      QStringLiteral("images/bg4.png"),
      [detail](QPainter& p, const QSizeF& s) { paintStage(p, s, detail); }, 0));

  specs.push_back(background(QStringLiteral("images/cam_bg.jpg"), paintCameraBackground));
}
