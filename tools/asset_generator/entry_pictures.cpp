/*
 * Paints the sign-in, entry-page and title pictures as vector drawings and registers them as specs
 * for a caller's list. Each spec pairs an output path and a canvas size with a paint function,
 * which receives a painter and that size. The functions share the purple gradient and the brand
 * marks, and several draw through withGlow, which hands their drawing code a painter of its own.
 * Many coordinates are fixed numbers chosen for the registered size, so changing a size in the
 * list means checking its paint function too.
 */
#include "asset_generator/entry_pictures.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "asset_generator/brand_marks.h"
#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"
#include "asset_generator/shadows.h"

namespace {

using palette::color;

// The gradient runs corner to corner of `r`, so pass the same rectangle that will be filled; for
// another one the colour stops would fall in the wrong places.
QLinearGradient purpleFill(const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, color(palette::kViolet));
  g.setColorAt(0.6, color(palette::kPurple));
  g.setColorAt(1, color(palette::kGrape));
  return g;
}

// The gate mark alone, with a soft violet shadow for the light sign-in page.
void paintLoginIcon(QPainter& p, const QSizeF& s) {
  withGlow(p, s, color(palette::kPurple, 90), 18, {0, 10}, [&](QPainter& q) {
    // The bottom margin is 12 px larger than the top one to leave room for the shadow, which is
    // offset downwards. On the 310 px canvas the mark still gets a square: 258 × 258.
    brand_marks::drawGateMark(q, QRectF(QPointF(0, 0), s).adjusted(26, 20, -26, -32));
  });
}

// Three small line glyphs for the corner badge.
void lensGlyph(QPainter& p, const QRectF& r) {
  // Like the two glyphs below, this sets no pen or brush and takes both from the caller. It draws
  // a ring with a smaller centred circle inside.
  p.drawEllipse(r.adjusted(2, 2, -2, -2));
  p.drawEllipse(QRectF(r.center().x() - r.width() * 0.17, r.center().y() - r.height() * 0.17,
                       r.width() * 0.34, r.height() * 0.34));
}

void watchGlyph(QPainter& p, const QRectF& r) {
  // The face starts 5 px below the top, which leaves room for the short stem drawn from the box's
  // top edge down to it.
  const QRectF face = r.adjusted(3, 5, -3, -1);
  p.drawEllipse(face);
  p.drawLine(QPointF(face.center().x(), r.top()), QPointF(face.center().x(), face.top()));
  p.drawLine(face.center(), QPointF(face.center().x() + face.width() * 0.22,
                                    face.center().y() - face.height() * 0.22));
}

void boardGlyph(QPainter& p, const QRectF& r) {
  // Three bars of a quarter width with half-bar gaps fill the box exactly: in a 32 px box they are
  // 8 wide and start at 0, 12 and 24.
  const double w = r.width() / 4;
  const double heights[] = {0.55, 0.9, 0.4};
  for (int i = 0; i < 3; ++i) {
    const double h = r.height() * heights[i];
    p.drawRoundedRect(QRectF(r.left() + i * (w + w / 2), r.bottom() - h, w, h), 2, 2);
  }
}

// A dark pill in the sign-in page's top-right corner: the mark and what the system does.
void paintTopIcons(QPainter& p, const QSizeF& s) {
  // On the 576 × 96 canvas the pill is 568 × 80. The margin below it is larger than the one above,
  // for the shadow that falls downwards. The layout inside is expressed in multiples of the pill's
  // height.
  const QRectF pill(4, 6, s.width() - 8, s.height() - 16);
  withGlow(p, s, QColor(0x3A, 0x10, 0x90, 70), 10, {0, 5}, [&](QPainter& q) {
    QLinearGradient g(pill.topLeft(), pill.bottomRight());
    g.setColorAt(0, QColor(0x24, 0x14, 0x4E));
    g.setColorAt(1, QColor(0x10, 0x0A, 0x22));
    q.setPen(QPen(color(palette::kViolet, 150), 1.5));
    q.setBrush(g);
    q.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const double h = pill.height();
    brand_marks::drawGateMark(
        q, QRectF(pill.left() + h * 0.2, pill.top() + h * 0.12, h * 0.76, h * 0.76));
    // `x` is a running cursor from here on: first the divider, then the left edge of each labelled
    // item.
    double x = pill.left() + h * 1.15;
    q.setPen(QPen(color(palette::kViolet, 120), 1.5));
    q.drawLine(QPointF(x, pill.top() + h * 0.22), QPointF(x, pill.bottom() - h * 0.22));
    x += h * 0.28;

    const struct {
      void (*glyph)(QPainter&, const QRectF&);
      const char* label;
    } items[] = {{lensGlyph, "MULTI-CAM"}, {watchGlyph, "LAP TIMING"}, {boardGlyph, "LIVE BOARDS"}};
    // Splits what is left of the pill, less some room for its round end, into three equal slots.
    // The 3 must match the number of items in the table above.
    const double slot = (pill.right() - h * 0.4 - x) / 3;
    for (const auto& item : items) {
      const QRectF glyph(x, pill.center().y() - h * 0.2, h * 0.4, h * 0.4);
      q.setPen(QPen(color(palette::kLavender), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      q.setBrush(Qt::NoBrush);
      item.glyph(q, glyph);
      // The label is fitted into what the slot leaves beside the glyph. Glyph, gap and text box
      // add up to the slot less 0.16 of the height, so neighbouring items keep a gap of 12.8 px at
      // a height of 80.
      const QPainterPath text = paint_kit::fittedText(
          QString::fromLatin1(item.label), paint_kit::brandFont(h * 0.24, true, 1.2),
          QRectF(glyph.right() + h * 0.14, pill.top(), slot - h * 0.7, h), 0.12,
          Qt::AlignLeft | Qt::AlignVCenter);
      paint_kit::fillHeavy(q, text, QColor(Qt::white), 0);
      x += slot;
    }
  });
}

// The scan button on the light entry page: a purple tile with a QR-scan glyph.
void paintScanButton(QPainter& p, const QSizeF& s) {
  withGlow(p, s, color(palette::kPurple, 110), 6, {0, 3}, [&](QPainter& q) {
    // The uneven margins leave room for the shadow below and still give a square tile, 70 × 70 on
    // the 80 px canvas.
    const QRectF tile = QRectF(QPointF(0, 0), s).adjusted(5, 4, -5, -6);
    q.setPen(Qt::NoPen);
    q.setBrush(purpleFill(tile));
    q.drawRoundedRect(tile, 16, 16);
    const QRectF g = tile.adjusted(15, 15, -15, -15);
    const double arm = g.width() * 0.28;
    q.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    q.setBrush(Qt::NoBrush);
    // Clockwise from the top left; the sign tests in the loop depend on this order.
    const QPointF corners[] = {g.topLeft(), g.topRight(), g.bottomRight(), g.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
      const QPointF c = corners[i];
      // The arms point inwards: right from the two left corners and down from the two top ones.
      // For i = 2, the bottom right corner, both offsets are negative.
      const double dx = (i == 0 || i == 3) ? arm : -arm;
      const double dy = (i < 2) ? arm : -arm;
      QPainterPath bracket;
      bracket.moveTo(c.x() + dx, c.y());
      bracket.lineTo(c);
      bracket.lineTo(c.x(), c.y() + dy);
      q.drawPath(bracket);
    }
    q.setPen(Qt::NoPen);
    q.setBrush(Qt::white);
    const double cell = g.width() * 0.17;
    // The block pattern spans 2.6 cells, one cell plus a step of 1.6, so stepping back 1.3 cells
    // from the centre centres it.
    const QPointF o(g.center().x() - cell * 1.3, g.center().y() - cell * 1.3);
    q.drawRoundedRect(QRectF(o, QSizeF(cell, cell)), 2, 2);
    q.drawRoundedRect(QRectF(o + QPointF(cell * 1.6, 0), QSizeF(cell, cell)), 2, 2);
    q.drawRoundedRect(QRectF(o + QPointF(0, cell * 1.6), QSizeF(cell, cell)), 2, 2);
    q.drawRoundedRect(QRectF(o + QPointF(cell * 1.6, cell * 1.6), QSizeF(cell * 0.55, cell * 0.55)),
                      1.5, 1.5);
    q.setBrush(color(palette::kLaneYellow));
    // The scan line comes last so that it crosses the blocks, and it sticks out 3 px past the
    // glyph on both sides.
    q.drawRect(QRectF(g.left() - 3, g.center().y() - 1.5, g.width() + 6, 3));
  });
}

// White ring and chevron, clear elsewhere: it reads the same drawn as is or tinted white.
void paintBackButton(QPainter& p, const QSizeF& s) {
  // The 5 px inset keeps the ring's stroke, which reaches 2.25 px outside its path, from being cut
  // off at the canvas edge.
  const QRectF ring = QRectF(QPointF(0, 0), s).adjusted(5, 5, -5, -5);
  p.setPen(QPen(Qt::white, 4.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(ring);
  QPainterPath chevron;
  const QPointF c = ring.center();
  chevron.moveTo(c.x() + 5, c.y() - 15);
  chevron.lineTo(c.x() - 10, c.y());
  chevron.lineTo(c.x() + 5, c.y() + 15);
  p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(chevron);
}

// The card shown to a signed-in account that may not create competitions. Its top-right
// 100 × 100 corner is the dialog's close area, so the close mark sits there.
void paintContactCard(QPainter& p, const QSizeF& s) {
  const QRectF r(QPointF(0, 0), s);
  QLinearGradient bg(r.topLeft(), r.bottomRight());
  bg.setColorAt(0, Qt::white);
  bg.setColorAt(1, QColor(0xF1, 0xEC, 0xFF));
  p.fillRect(r, bg);
  p.save();
  p.setPen(Qt::NoPen);
  QLinearGradient band(0, 0, 0, s.height());
  band.setColorAt(0, color(palette::kViolet, 60));
  band.setColorAt(1, color(palette::kPurple, 10));
  p.setBrush(band);
  p.drawPath(paint_kit::slanted(QRectF(-120, 0, 430, s.height()), 0.4));
  p.restore();

  // Vertically centred on the 498 px high card: (498 - 280) / 2 = 109.
  const QRectF tile(90, 109, 280, 280);
  withGlow(p, s, color(palette::kPurple, 120), 22, {0, 12}, [&](QPainter& q) {
    q.setPen(Qt::NoPen);
    q.setBrush(purpleFill(tile));
    q.drawRoundedRect(tile, 56, 56);
  });
  brand_marks::drawGateMark(p, tile.adjusted(30, 30, -30, -30));

  const double left = 430;
  // The text column ends left of the close mark, whose circle begins at x = 924 on the 1000 px
  // card.
  const double right = 890;
  // Sets one line of text in the shared column, fitted to its 460 px width and the given height.
  // The tops passed below are absolute positions on the card, so inserting a line means moving the
  // ones under it.
  auto line = [&](const QString& text, double size, bool bold, const QColor& c, double top,
                  double h) {
    const QPainterPath path = paint_kit::fittedText(text, paint_kit::brandFont(size, bold),
                                                    QRectF(left, top, right - left, h), 0,
                                                    Qt::AlignLeft | Qt::AlignVCenter);
    paint_kit::fillHeavy(p, path, c, bold ? 0.6 : 0);
  };
  line(QStringLiteral("暂无创建比赛权限"), 52, true, QColor(0x1A, 0x14, 0x2C), 112, 64);
  line(QStringLiteral("This account cannot create competitions."), 24, false,
       QColor(0x5A, 0x52, 0x70), 182, 34);
  p.fillRect(QRectF(left, 236, 80, 6), color(palette::kPurple));
  line(QStringLiteral("请联系官方开通权限后，重新扫码登录"), 30, false, QColor(0x2A, 0x24, 0x3C),
       266, 42);
  line(QStringLiteral("Ask the organiser to enable it,"), 22, false, QColor(0x6A, 0x62, 0x80), 318,
       30);
  line(QStringLiteral("then close this card and scan the new code."), 22, false,
       QColor(0x6A, 0x62, 0x80), 348, 30);
  brand_marks::drawLaneBars(p, QRectF(left, 412, 150, 14));

  // The centre of the 100 × 100 close area, so the drawn mark and the place that reacts to it
  // coincide.
  const QPointF x(s.width() - 50, 50);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1A, 0x14, 0x2C, 26));
  p.drawEllipse(x, 26, 26);
  p.setPen(QPen(QColor(0x3A, 0x32, 0x50), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(x + QPointF(-10, -10), x + QPointF(10, 10));
  p.drawLine(x + QPointF(10, -10), x + QPointF(-10, 10));
}

// Shown where a network picture could not be loaded, on the light-grey avatar squares.
void paintErrorIcon(QPainter& p, const QSizeF& s) {
  // The frame's own proportions place the hills and the sun, while the slash is placed from the
  // whole canvas and so runs out past the frame.
  const QRectF frame = QRectF(QPointF(0, 0), s).adjusted(22, 28, -22, -28);
  const QColor ink(0x8E, 0x88, 0x9E);
  p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, 10, 10);
  QPainterPath hills;
  hills.moveTo(frame.left() + 8, frame.bottom() - 10);
  hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
  hills.lineTo(frame.left() + frame.width() * 0.58, frame.top() + frame.height() * 0.68);
  hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
  hills.lineTo(frame.right() - 8, frame.bottom() - 10);
  p.drawPath(hills);
  p.drawEllipse(QPointF(frame.right() - frame.width() * 0.24, frame.top() + frame.height() * 0.28),
                6, 6);
  // The slash is cut out of the frame first so it reads as broken, not crossed out.
  p.setPen(QPen(QColor(0xE3, 0xE3, 0xE3), 13, Qt::SolidLine, Qt::RoundCap));
  // Clear mode erases whatever the stroke covers, so of this pen only the width and shape matter,
  // not its colour.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.drawLine(QPointF(s.width() * 0.22, s.height() * 0.8),
             QPointF(s.width() * 0.78, s.height() * 0.2));
  // Back to normal painting, or the red stroke would erase as well. At 5 px wide and slightly
  // shorter, it leaves a clear rim of 4 px along both sides of the slash.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(QColor(0xC8, 0x3A, 0x5A), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s.width() * 0.25, s.height() * 0.77),
             QPointF(s.width() * 0.75, s.height() * 0.23));
}

// The first page of the title carousel at the boards' top left: the lockup on a slanted plate.
void paintTitleBanner(QPainter& p, const QSizeF& s, bool alternate) {
  // Starts 60 px left of the canvas, so the plate's slanted left end stays out of view and it
  // seems to come in from the edge.
  const QRectF plate(-60, 34, s.width() * 0.86, 200);
  const QPainterPath shape = paint_kit::slanted(plate, 0.4);
  withGlow(p, s, QColor(0, 0, 0, 150), 16, {0, 8}, [&](QPainter& q) {
    QLinearGradient g(plate.topLeft(), plate.topRight());
    g.setColorAt(0, QColor(0x22, 0x12, 0x4A, 240));
    g.setColorAt(1, QColor(0x12, 0x0A, 0x28, 225));
    q.setPen(Qt::NoPen);
    q.setBrush(g);
    q.drawPath(shape);
    QLinearGradient edge(plate.topLeft(), plate.topRight());
    edge.setColorAt(0, color(palette::kViolet));
    edge.setColorAt(1, color(palette::kPurple));
    q.save();
    // The strips are plain rectangles; the clip gives them slanted ends. The top one is made 100
    // px longer than the plate because the slant pushes the top right corner outwards.
    q.setClipPath(shape);
    q.fillRect(QRectF(plate.left(), plate.top(), plate.width() + 100, 4), edge);
    q.fillRect(QRectF(plate.left(), plate.bottom() - 4, plate.width() * 0.7, 4), edge);
    q.restore();
    // The slanted end carries a bright edge.
    const double shift = 0.4 * plate.height() / 2;
    q.setPen(QPen(color(palette::kViolet), 4));
    q.drawLine(QPointF(plate.right() + shift, plate.top()),
               QPointF(plate.right() - shift, plate.bottom()));
  });
  if (!alternate) {
    brand_marks::drawLockup(p, QRectF(40, 56, s.width() - 120, 156));
    return;
  }
  // The alternate banner leads with the name and puts the three lanes under it.
  const QRectF ink = brand_marks::drawWordmark(p, QRectF(56, 64, 720, 120), Qt::AlignLeft);
  brand_marks::drawLaneBars(p, QRectF(ink.left() + 4, ink.bottom() + 16, 200, 12));
  // The bars end 204 px from the ink's left edge and the tag starts at 230. Both are centred 22 px
  // below the ink, so they read as one row.
  const QPainterPath tag = paint_kit::fittedText(
      QStringLiteral("FPV DRONE RACING"), paint_kit::brandFont(24, true, 6),
      QRectF(ink.left() + 230, ink.bottom() + 8, 400, 28), 0.15, Qt::AlignLeft | Qt::AlignVCenter);
  paint_kit::fillHeavy(p, tag, color(palette::kLavender), 0);
}

// The tile beside the competition's own picture on the competition card.
void paintTitleTile(QPainter& p, const QSizeF& s) {
  const QRectF tile = QRectF(QPointF(0, 0), s).adjusted(4, 4, -4, -4);
  p.setPen(Qt::NoPen);
  p.setBrush(purpleFill(tile));
  p.drawRoundedRect(tile, 24, 24);
  p.save();
  // Keeps the slanted sheen, which begins left of the tile, inside the rounded corners. The
  // restore lifts the clip before the mark and the text are drawn.
  p.setClipPath(paint_kit::rounded(tile, 24));
  QLinearGradient sheen(0, 0, 0, s.height());
  sheen.setColorAt(0, QColor(255, 255, 255, 50));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(sheen);
  p.drawPath(paint_kit::slanted(QRectF(-40, 0, 150, s.height()), 0.4));
  p.restore();
  // Mark, text and bars are stacked at fixed heights, 22 to 146, 150 to 180 and 186 to 194, inside
  // a tile that spans 4 to 208 on the 212 px canvas.
  brand_marks::drawGateMark(p, QRectF(tile.center().x() - 62, 22, 124, 124));
  const QPainterPath text =
      paint_kit::fittedText(QStringLiteral("GRAND PRIX"), paint_kit::brandFont(26, true, 3),
                            QRectF(tile.left() + 12, 150, tile.width() - 24, 30), 0.2);
  paint_kit::fillHeavy(p, text, QColor(Qt::white), 0.6);
  brand_marks::drawLaneBars(p, QRectF(tile.center().x() - 40, 186, 80, 8));
}

}  // namespace

// Appends to the list and leaves the entries already in it untouched. The painting functions are
// stored here, not run.
void addEntryPictures(std::vector<PictureSpec>& specs) {
  specs.push_back({QStringLiteral("images/login_icon.png"), {310, 310}, 2, paintLoginIcon});
  specs.push_back({QStringLiteral("images/login_top_icons.png"), {576, 96}, 2, paintTopIcons});
  specs.push_back({QStringLiteral("images/gp_qcode_icon@2x.png"), {80, 80}, 2, paintScanButton});
  specs.push_back({QStringLiteral("images/btn_返回.png"), {70, 70}, 2, paintBackButton});
  specs.push_back({QStringLiteral("images/contactUs.png"), {1000, 498}, 2, paintContactCard});
  specs.push_back({QStringLiteral("images/error_icon_img.png"), {120, 120}, 2, paintErrorIcon});
  // The two banners share one paint function; the lambdas fix its extra flag, since the other
  // entries show a painter taking just the canvas and its size.
  specs.push_back(
      {QStringLiteral("images/ziz标题01.png"), {1083, 270}, 2, [](QPainter& p, const QSizeF& s) {
         paintTitleBanner(p, s, false);
       }});
  specs.push_back(
      {QStringLiteral("images/ziz标题02.png"), {1083, 270}, 2, [](QPainter& p, const QSizeF& s) {
         paintTitleBanner(p, s, true);
       }});
  specs.push_back({QStringLiteral("images/title_image@2x.png"), {212, 212}, 2, paintTitleTile});
}
