/*
 * Paints the camera page's pictures in code and registers each one as a file name, a size and a
 * paint function. The painters share one signature, and small lambdas bind what differs between
 * variants: lane colour, place or digit. Most painters lay themselves out from the size they are
 * given. The frame is the exception, since its window and slots are fixed constants that must
 * agree with its registered size and with the light strip behind it.
 */
#include "asset_generator/camera_pictures.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "asset_generator/brand_marks.h"
#include "asset_generator/metal.h"
#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"
#include "asset_generator/shadows.h"

namespace {

using palette::color;

// The camera view is a 617 × 472 stack; the picture shows through a 560 × 420 window in its
// middle, and the light strip (610 × 120, lifted by 10 and enlarged 1.035 times) lies under the
// frame, showing through the slots cut into the frame's sides.
constexpr double kViewW = 617, kViewH = 472;
constexpr double kWindowW = 560, kWindowH = 420;
// Centring leaves a border of 28.5 at the sides and 26 at top and bottom.
const QRectF kWindow((kViewW - kWindowW) / 2, (kViewH - kWindowH) / 2, kWindowW, kWindowH);
// The slots are centred at y = 226, which is the view's middle (236) less the 10 by which the
// light strip is lifted. Moving either one alone puts the light out of line with the slots.
const QRectF kLeftSlot(3, 176, 13, 100);
const QRectF kRightSlot(kViewW - 16, 176, 13, 100);

// The window and slots are subtracted from the body and stay transparent, so whatever lies behind
// shows through. The outer edge follows `s` but the holes do not, so `s` has to be kViewW by
// kViewH.
void paintCameraFrame(QPainter& p, const QSizeF& s) {
  const QRectF outer = QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1);
  QPainterPath body = paint_kit::rounded(outer, 22) - paint_kit::rounded(kWindow, 12);
  body -= paint_kit::rounded(kLeftSlot, 5);
  body -= paint_kit::rounded(kRightSlot, 5);

  QLinearGradient metal(outer.topLeft(), outer.bottomLeft());
  metal.setColorAt(0, QColor(0x34, 0x2C, 0x4C));
  metal.setColorAt(0.5, QColor(0x1C, 0x17, 0x2C));
  metal.setColorAt(1, QColor(0x0E, 0x0B, 0x18));
  p.setPen(Qt::NoPen);
  p.setBrush(metal);
  p.drawPath(body);

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 50), 1.2));
  p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 21, 21);
  p.setPen(QPen(color(palette::kViolet, 220), 2));
  // A pen 2 wide, centred 1 outside the window, covers the band from 0 to 2 outside it. The line
  // therefore sits on the frame and does not eat into the picture.
  p.drawRoundedRect(kWindow.adjusted(-1, -1, 1, 1), 13, 13);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
  p.drawRoundedRect(kLeftSlot, 5, 5);
  p.drawRoundedRect(kRightSlot, 5, 5);

  // Viewfinder corners in the product purple.
  const double arm = 56, t = 5;
  p.setPen(Qt::NoPen);
  QLinearGradient accent(outer.topLeft(), outer.bottomRight());
  accent.setColorAt(0, color(palette::kViolet));
  accent.setColorAt(1, color(palette::kPurple));
  p.setBrush(accent);
  // The corner marks lie 7 to 12 in from the picture's edge, clear of the window. Their vertical
  // arms end 63 from the top and bottom, well short of the slots at 176 to 276.
  const QRectF c = outer.adjusted(6, 6, -6, -6);
  // The corners run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom
  // left. Each gets a horizontal and a vertical bar that overlap at the corner.
  for (int i = 0; i < 4; ++i) {
    const bool right = i == 1 || i == 2;
    const bool bottom = i >= 2;
    const double x = right ? c.right() - arm : c.left();
    const double y = bottom ? c.bottom() - t : c.top();
    p.drawRoundedRect(QRectF(x, y, arm, t), 2, 2);
    p.drawRoundedRect(
        QRectF(right ? c.right() - t : c.left(), bottom ? c.bottom() - arm : c.top(), t, arm), 2,
        2);
  }
}

// Glowing bars in a lane colour at both ends of the strip; clear in between, so only what shows
// through the frame's side slots (and just outside the frame) is lit.
void paintFrameLight(QPainter& p, const QSizeF& s, QRgb lane) {
  // The lane blue is too dark to glow; a lighter blue of the same hue stands in for it.
  const QColor bright =
      lane == palette::kLaneBlue ? QColor(0x30, 0x50, 0xFF) : QColor::fromRgba(lane);
  withGlow(p, s, bright, 10, {0, 0}, [&](QPainter& q) {
    // The two bars mirror each other: on a 610 wide strip they cover 9 to 21 and 589 to 601.
    // Enlarged 1.035 times and centred behind the view, the left one falls at about 2 to 15,
    // behind the slot at 3 to 16.
    for (double x : {9.0, s.width() - 21.0}) {
      const QRectF bar(x, 12, 12, s.height() - 24);
      QLinearGradient g(bar.topLeft(), bar.bottomLeft());
      g.setColorAt(0, QColor(bright.red(), bright.green(), bright.blue(), 60));
      g.setColorAt(0.5, bright);
      g.setColorAt(1, QColor(bright.red(), bright.green(), bright.blue(), 60));
      q.setPen(Qt::NoPen);
      q.setBrush(g);
      q.drawRoundedRect(bar, 6, 6);
      q.setBrush(QColor(255, 255, 255, 200));
      // A white core makes the bar look lit from within. On a strip 120 high the bar is 12 by 96
      // and the core 4 by 56.
      q.drawRoundedRect(bar.adjusted(4, 20, -4, -20), 2, 2);
    }
  });
}

// The plate under a camera's pilot header: avatar box and name sit 25 in from either side.
void paintHeaderPlate(QPainter& p, const QSizeF& s) {
  // The margins leave room for the shadow, with more below than above because it is shifted 2
  // down.
  const QRectF plate = QRectF(QPointF(0, 0), s).adjusted(14, 3, -14, -5);
  withGlow(p, s, QColor(0, 0, 0, 170), 5, {0, 2}, [&](QPainter& q) {
    QLinearGradient g(plate.topLeft(), plate.bottomLeft());
    g.setColorAt(0, QColor(0x3A, 0x1E, 0x7E));
    g.setColorAt(1, QColor(0x16, 0x0C, 0x32));
    q.setPen(QPen(color(palette::kViolet), 1.5));
    q.setBrush(g);
    q.drawPath(paint_kit::slanted(plate, 0.4, 8));
  });
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 34));
  p.drawPath(paint_kit::slanted(QRectF(plate.left() + 10, plate.top() + 3, plate.width() - 20, 10),
                                0.4, 4));
}

void paintCameraLogo(QPainter& p, const QSizeF& s) {
  // The opacity stays in force for both marks, since their drawing code saves and restores the
  // painter but sets no opacity of its own.
  p.setOpacity(0.85);
  brand_marks::drawGateMark(p, QRectF(s.width() / 2 - 46, 4, 92, 92));
  brand_marks::drawWordmark(p, QRectF(14, 104, s.width() - 28, 42), Qt::AlignHCenter);
}

// Place badges under the rank switcher's slots. The plain third place is drawn subdued: in a
// match group it is the place that does not go through.
void paintPlaceBadge(QPainter& p, const QSizeF& s, int place, bool subdued) {
  // `place` counts from 0 and indexes the labels directly, so it must be 0, 1 or 2. `subdued`
  // replaces the metal fill with flat grey and an outline, and greys the lettering to match.
  const QRectF plate = QRectF(QPointF(0, 0), s).adjusted(9, 4, -9, -5);
  const QString labels[] = {QStringLiteral("1ST"), QStringLiteral("2ND"), QStringLiteral("3RD")};
  withGlow(p, s, QColor(0, 0, 0, 150), 4, {0, 2}, [&](QPainter& q) {
    q.setPen(Qt::NoPen);
    if (subdued) {
      q.setBrush(QColor(0x3C, 0x3A, 0x46));
      q.setPen(QPen(QColor(0x6A, 0x68, 0x76), 1.4));
    } else {
      q.setBrush(metalFill(placeMetal(place), plate));
    }
    q.drawPath(paint_kit::slanted(plate, 0.4, 6));
  });
  // On an 82 by 40 badge the plate is 64 by 31 and the text gets 48 by 21 of it.
  const QPainterPath text = paint_kit::fittedText(labels[place], paint_kit::brandFont(26, true, 1),
                                                  plate.adjusted(8, 5, -8, -5), 0.2);
  const QColor ink = subdued ? QColor(0xB4, 0xB0, 0xC2)
                             : (place == 1 ? QColor(0x26, 0x26, 0x2E) : QColor(0x36, 0x20, 0x02));
  paint_kit::fillHeavy(p, text, ink, 0.8);
}

// The panels' surface: dark carbon weave under a soft violet light from the top left.
void paintTexture(QPainter& p, const QSizeF& s) {
  p.fillRect(QRectF(QPointF(0, 0), s), QColor(0x26, 0x25, 0x2B));
  const double cell = 12;
  for (double y = 0; y < s.height(); y += cell) {
    for (double x = 0; x < s.width(); x += cell) {
      // Cells alternate like a chessboard: an even sum of column and row shades from top to
      // bottom, an odd one from left to right. The change of direction is what reads as a weave.
      const bool across = (static_cast<int>(x / cell) + static_cast<int>(y / cell)) % 2 == 0;
      QLinearGradient g(across ? QPointF(x, y) : QPointF(x, y),
                        across ? QPointF(x, y + cell) : QPointF(x + cell, y));
      g.setColorAt(0, QColor(0x30, 0x2F, 0x36));
      g.setColorAt(0.5, QColor(0x22, 0x21, 0x27));
      g.setColorAt(1, QColor(0x1A, 0x19, 0x1E));
      // Each cell is drawn 0.5 smaller on every side, so the base colour shows as a seam 1 wide
      // between neighbours.
      p.fillRect(QRectF(x + 0.5, y + 0.5, cell - 1, cell - 1), g);
    }
  }
  // The light is centred on the top edge a fifth of the way across; at 900 wide that is x = 180
  // with a radius of 810. It fades to the same violet at zero alpha, so the hue holds to the end.
  QRadialGradient light(QPointF(s.width() * 0.2, 0), s.width() * 0.9);
  light.setColorAt(0, color(palette::kViolet, 60));
  light.setColorAt(1, color(palette::kViolet, 0));
  p.fillRect(QRectF(QPointF(0, 0), s), light);
  QLinearGradient shade(0, 0, 0, s.height());
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  shade.setColorAt(1, QColor(0, 0, 0, 90));
  p.fillRect(QRectF(QPointF(0, 0), s), shade);
}

// Behind the race clock (369 × 98) and, stretched, behind the lap target (100 × 98): its
// features run along the top and bottom so a narrow stretch still reads right.
void paintClockPlate(QPainter& p, const QSizeF& s) {
  const QRectF plate = QRectF(QPointF(0, 0), s).adjusted(2, 2, -2, -2);
  QLinearGradient g(plate.topLeft(), plate.bottomLeft());
  g.setColorAt(0, QColor(0x22, 0x16, 0x46));
  g.setColorAt(0.5, QColor(0x0E, 0x0A, 0x1C));
  g.setColorAt(1, QColor(0x16, 0x0E, 0x2E));
  p.setPen(QPen(color(palette::kViolet, 200), 2));
  p.setBrush(g);
  p.drawRoundedRect(plate, 12, 12);
  p.save();
  // The clip keeps the scan lines and the two edge bands inside the rounded corners; the restore
  // at the end lifts it again.
  p.setClipPath(paint_kit::rounded(plate, 12));
  p.setPen(QPen(QColor(255, 255, 255, 9), 1));
  for (double y = plate.top() + 4; y < plate.bottom(); y += 4)
    p.drawLine(QPointF(plate.left(), y), QPointF(plate.right(), y));
  QLinearGradient top(plate.topLeft(), plate.topRight());
  top.setColorAt(0, color(palette::kPurple, 0));
  top.setColorAt(0.5, color(palette::kLavender, 230));
  top.setColorAt(1, color(palette::kPurple, 0));
  p.fillRect(QRectF(plate.left(), plate.top(), plate.width(), 3), top);
  // The gradient runs purely left to right, so it can start at the plate's top and still colour
  // the bottom band correctly. It is strongest at the ends, whereas the top band is strongest in
  // the middle.
  QLinearGradient bottom(plate.topLeft(), plate.topRight());
  bottom.setColorAt(0, color(palette::kPurple, 200));
  bottom.setColorAt(0.5, color(palette::kPurple, 40));
  bottom.setColorAt(1, color(palette::kPurple, 200));
  p.fillRect(QRectF(plate.left(), plate.bottom() - 5, plate.width(), 5), bottom);
  p.restore();
}

void paintBigLogo(QPainter& p, const QSizeF& s) {
  brand_marks::drawLockup(p, QRectF(4, 6, s.width() - 8, s.height() - 12));
}

// The countdown's heavy italic figures: white to lavender, a thick purple outline and a glow.
void paintCountdownText(QPainter& p, const QSizeF& s, const QString& text, double margin) {
  // `margin` sets the free border and also scales the glow, outline and weight, so one number
  // keeps them in proportion. At 40 on a 380 by 504 picture, the text gets 300 by 424 and the
  // outline pen is 16.8 wide.
  const QRectF box = QRectF(QPointF(0, 0), s).adjusted(margin, margin, -margin, -margin);
  const QPainterPath path =
      paint_kit::fittedText(text, paint_kit::brandFont(box.height() * 1.3, true), box, 0.18);
  withGlow(p, s, color(palette::kPurple, 230), margin * 0.6, {0, 0}, [&](QPainter& q) {
    // The stroke is centred on the glyph edge, so half of its width shows outside and the white
    // fill painted later covers the inner half. Round joins keep sharp corners from growing
    // spikes.
    q.setPen(
        QPen(color(palette::kGrape), margin * 0.42, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    q.setBrush(color(palette::kGrape));
    q.drawPath(path);
  });
  const QRectF ink = path.boundingRect();
  // The gradient runs over the ink, not the box, so the figures go fully from white to lavender
  // however much of the box they fill.
  QLinearGradient fill(ink.topLeft(), ink.bottomLeft());
  fill.setColorAt(0, Qt::white);
  fill.setColorAt(0.6, QColor(0xF0, 0xE8, 0xFF));
  fill.setColorAt(1, color(palette::kLavender));
  paint_kit::fillHeavy(p, path, fill, margin * 0.08);
}

void paintStartWord(QPainter& p, const QSizeF& s) {
  paintCountdownText(p, s, QStringLiteral("START"), 34);
  // Lane-coloured speed bars trail off to the left and right of the word.
  const double h = 16;
  // The bars are placed point-symmetrically about the centre: the left set lies 70 to 54 above the
  // middle and the right set 54 to 70 below it, both 6 in from the side.
  brand_marks::drawLaneBars(p, QRectF(6, s.height() / 2 - 70, 70, h), 1.2);
  brand_marks::drawLaneBars(p, QRectF(s.width() - 76, s.height() / 2 + 54, 70, h), 1.2);
}

}  // namespace

// Appends to `specs` without clearing it, so the catalogue can be built up from several such
// calls.
void addCameraPictures(std::vector<PictureSpec>& specs) {
  specs.push_back({QStringLiteral("images/cam_frame.png"), {kViewW, kViewH}, 2, paintCameraFrame});
  const QRgb lanes[] = {palette::kLaneBlue, palette::kLaneYellow, palette::kLaneGreen};
  // File numbers start at 1 and follow the array: 1 blue, 2 yellow, 3 green. The lane is captured
  // by value because the array is gone once this function returns.
  for (int i = 0; i < 3; ++i)
    specs.push_back(
        {QStringLiteral("images/cam_frame_light%1.png").arg(i + 1),
         {610, 120},
         2,
         [lane = lanes[i]](QPainter& p, const QSizeF& s) { paintFrameLight(p, s, lane); }});
  specs.push_back({QStringLiteral("images/cam_header_bg.png"), {266, 66}, 2, paintHeaderPlate});
  specs.push_back({QStringLiteral("images/cam_logo.png"), {277, 150}, 2, paintCameraLogo});
  specs.push_back(
      {QStringLiteral("images/cam_one.png"), {82, 40}, 2, [](QPainter& p, const QSizeF& s) {
         paintPlaceBadge(p, s, 0, false);
       }});
  specs.push_back(
      {QStringLiteral("images/cam_two.png"), {82, 40}, 2, [](QPainter& p, const QSizeF& s) {
         paintPlaceBadge(p, s, 1, false);
       }});
  // Third place has two pictures: this one in metal like the other places, and cam_three.png in
  // subdued grey.
  specs.push_back(
      {QStringLiteral("images/cam_three_num.png"), {82, 40}, 2, [](QPainter& p, const QSizeF& s) {
         paintPlaceBadge(p, s, 2, false);
       }});
  specs.push_back(
      {QStringLiteral("images/cam_three.png"), {82, 40}, 2, [](QPainter& p, const QSizeF& s) {
         paintPlaceBadge(p, s, 2, true);
       }});
  specs.push_back({QStringLiteral("images/cam_texture.png"), {900, 600}, 2, paintTexture});
  specs.push_back({QStringLiteral("images/cam_time_frame.png"), {369, 98}, 2, paintClockPlate});
  specs.push_back({QStringLiteral("images/big_logo@1.5x.png"), {362, 100}, 2, paintBigLogo});
  const char* digits[] = {"3", "2", "1"};
  // Capturing the pointer is enough, because string literals live as long as the program, unlike
  // the array that lists them.
  for (const char* d : digits)
    specs.push_back({QStringLiteral("images/START_%1.png").arg(QLatin1String(d)),
                     {380, 504},
                     2,
                     [d](QPainter& p, const QSizeF& s) {
                       paintCountdownText(p, s, QString::fromLatin1(d), 40);
                     }});
  specs.push_back({QStringLiteral("images/START.png"), {1180, 324}, 2, paintStartWord});
}
