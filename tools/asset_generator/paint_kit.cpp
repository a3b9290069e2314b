/*
 * Pixel and path helpers for the painting code. Blur and grain edit image memory directly as
 * 32-bit pixels, so no painter should be active on the image then; the text and shape helpers only
 * build paths, which the caller fills. Glows chain the pieces: a canvas is painted with the shape,
 * tinted, then blurred. Randomness comes from a seeded generator, so equal inputs give equal
 * grain.
 */
#include "asset_generator/paint_kit.h"

#include <QFontMetricsF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace paint_kit {

// Zero would map to itself forever, which is why the constructor replaces a zero seed. Changing a
// shift changes the grain of every picture that uses it.
uint32_t Rng::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

QImage transparentCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so the fill is required.
  image.fill(Qt::transparent);
  return image;
}

void prepare(QPainter& painter) {
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
}

namespace {

// One box pass over a contiguous copy of a row or column of premultiplied ARGB32 pixels (each
// channel a running sum), written back every `stride` pixels.
void boxPass(const uint32_t* src, uint32_t* dst, int count, int stride, int radius) {
  // The window is always odd and centred on its pixel: radius 2 averages 5 pixels.
  const int window = 2 * radius + 1;
  long sum[4] = {0, 0, 0, 0};
  auto channel = [](uint32_t px, int c) { return static_cast<long>((px >> (8 * c)) & 0xFF); };
  // Positions beyond either end repeat the edge pixel, so borders do not fade towards transparent.
  auto at = [&](int i) { return src[std::clamp(i, 0, count - 1)]; };
  // Primes the sums for pixel 0; the main loop then only adds one pixel and drops one per step, so
  // the cost does not grow with the radius.
  for (int i = -radius; i <= radius; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += channel(at(i), c);
  for (int i = 0; i < count; ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>(sum[c] / window) << (8 * c);
    dst[i * stride] = out;
    // Reads pixels already passed, so `src` must not overlap `dst`; this is why blur copies each
    // line first.
    const uint32_t leaving = at(i - radius);
    const uint32_t entering = at(i + radius + 1);
    for (int c = 0; c < 4; ++c) sum[c] += channel(entering, c) - channel(leaving, c);
  }
}

}  // namespace

void blur(QImage& image, int radius) {
  if (radius < 1 || image.isNull()) return;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = image.width();
  const int h = image.height();
  // Three passes of this box approximate a Gaussian. For radius 10 the box radius is 5 and the
  // window 11, giving a sigma of sqrt(3 * (121 - 1) / 12), about 5.5.
  const int box = std::max(1, radius / 2);
  std::vector<uint32_t> line(std::max(w, h));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
      std::copy(row, row + w, line.begin());
      boxPass(line.data(), row, w, 1, box);
    }
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    // Row step in pixels, not bytes; taken from bytesPerLine because rows may be padded.
    const int stride = image.bytesPerLine() / 4;
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) line[y] = bits[y * stride + x];
      boxPass(line.data(), bits + x, h, stride, box);
    }
  }
}

QImage glowOf(const QImage& shape, const QColor& color, int radius) {
  // Blur with room around the shape so the glow is not cut at the canvas edge.
  QImage glow = transparentCanvas(shape.width(), shape.height());
  {
    QPainter p(&glow);
    p.drawImage(0, 0, shape);
    // SourceIn replaces the colour but multiplies its alpha by the shape's, so soft edges stay
    // soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(glow.rect(), color);
  }
  blur(glow, radius);
  return glow;
}

void addGrain(QImage& image, int amplitude, uint32_t seed) {
  if (amplitude <= 0) return;
  Rng rng(seed);
  const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(row[x]);
      // Skipped pixels draw no random number, so the pattern depends on the picture's transparency
      // as well as the seed.
      if (a == 0) continue;
      // Amplitude 3 gives next() % 7, 0 to 6, shifted to -3 to 3. One offset serves all three
      // channels, so the grain varies brightness rather than hue.
      const int d = static_cast<int>(rng.next() % (2 * amplitude + 1)) - amplitude;
      // A premultiplied channel may not exceed its alpha.
      const int top = premultiplied ? a : 255;
      row[x] = qRgba(std::clamp(qRed(row[x]) + d, 0, top), std::clamp(qGreen(row[x]) + d, 0, top),
                     std::clamp(qBlue(row[x]) + d, 0, top), a);
    }
  }
}

QFont brandFont(double pixelSize, bool bold, double letterSpacingPx) {
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  if (letterSpacingPx != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacingPx);
  return font;
}

QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& box, double shear,
                        Qt::Alignment align) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  QTransform slant;
  // y grows downwards, so the negative shear leans text to the right: with 0.2, a point 10 above
  // the baseline moves 2 right.
  slant.shear(-shear, 0);
  path = slant.map(path);
  QRectF ink = path.boundingRect();
  // Text without ink, such as spaces, would divide by zero below.
  if (ink.isEmpty()) return path;
  // The cap of 1.0 means text is shrunk but never enlarged: ink 200 wide in a box 100 wide gives
  // 0.5.
  const double scale = std::min({1.0, box.width() / ink.width(), box.height() / ink.height()});
  QTransform fit;
  fit.scale(scale, scale);
  path = fit.map(path);
  ink = path.boundingRect();
  double x = box.center().x() - ink.center().x();
  if (align & Qt::AlignLeft) x = box.left() - ink.left();
  if (align & Qt::AlignRight) x = box.right() - ink.right();
  double y = box.center().y() - ink.center().y();
  if (align & Qt::AlignTop) y = box.top() - ink.top();
  if (align & Qt::AlignBottom) y = box.bottom() - ink.bottom();
  return path.translated(x, y);
}

void fillHeavy(QPainter& painter, const QPainterPath& path, const QBrush& brush, double embolden) {
  // The pen straddles the outline, so `embolden` 4 adds 2 units on each side.
  painter.save();
  painter.setPen(embolden > 0 ? QPen(brush, embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                              : QPen(Qt::NoPen));
  painter.setBrush(brush);
  painter.drawPath(path);
  painter.restore();
}

QPainterPath slanted(const QRectF& rect, double slant, double radius) {
  // Height 40 and slant 0.25 shift the top 5 right and the bottom 5 left, so the shape reaches
  // beyond the sides of `rect`.
  const double shift = slant * rect.height() / 2;
  QPainterPath path;
  if (radius <= 0) {
    path.moveTo(rect.left() + shift, rect.top());
    path.lineTo(rect.right() + shift, rect.top());
    path.lineTo(rect.right() - shift, rect.bottom());
    path.lineTo(rect.left() - shift, rect.bottom());
    path.closeSubpath();
    return path;
  }
  // Rounded parallelogram: a rounded rectangle sheared about its centre line.
  QPainterPath box;
  box.addRoundedRect(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()),
                     radius, radius);
  QTransform t;
  // Qt applies the later call to the points first: the box is sheared around its own centre, then
  // moved into place.
  t.translate(rect.center().x(), rect.center().y());
  t.shear(-slant, 0);
  return t.map(box);
}

QPainterPath rounded(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

void vignette(QPainter& painter, const QRectF& rect, const QColor& color, double innerFraction) {
  // An elliptical falloff: a unit radial gradient stretched over the rectangle.
  QColor clear = color;
  // Keeping the same RGB with zero alpha makes the gradient change opacity only.
  clear.setAlpha(0);
  // The square below spans -1 to 1, so its corners lie sqrt(2) from the centre and only they reach
  // the full colour.
  QRadialGradient g(QPointF(0, 0), std::sqrt(2.0));
  g.setColorAt(0, clear);
  g.setColorAt(innerFraction, clear);
  g.setColorAt(1, color);
  painter.save();
  painter.translate(rect.center());
  painter.scale(rect.width() / 2, rect.height() / 2);
  painter.fillRect(QRectF(-1, -1, 2, 2), g);
  painter.restore();
}

}  // namespace paint_kit
