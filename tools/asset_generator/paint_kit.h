#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>

// Small painting helpers shared by every picture and clip frame: blurs and glows, heavy slanted
// display text, parallelograms and a deterministic noise source (so regenerating gives the same
// files).
namespace paint_kit {

/// The family used wherever generated pictures carry text.
inline constexpr const char* kFontFamily = "Noto Sans CJK SC";

/// Deterministic xorshift generator: the same seed gives the same picture on every machine.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t next();
  /// Uniform in [0, 1).
  double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

 private:
  uint32_t state_;
};

/// A transparent premultiplied canvas of `width` × `height` pixels.
QImage transparentCanvas(int width, int height);
/// A painter with antialiasing and smooth pixmap scaling switched on.
void prepare(QPainter& painter);

/// Blurs in place with three box passes (close to a Gaussian of about `radius` / 2 sigma).
void blur(QImage& image, int radius);
/// A soft glow: the alpha of `shape` filled with `color`, blurred by `radius`.
QImage glowOf(const QImage& shape, const QColor& color, int radius);
/// Adds ± `amplitude` levels of grain to every opaque pixel; hides banding in smooth gradients.
void addGrain(QImage& image, int amplitude, uint32_t seed);

/// The brand font at `pixelSize`, bold or regular.
QFont brandFont(double pixelSize, bool bold, double letterSpacingPx = 0);
/// `text` as an outline whose ink box is centred in `box`, sheared forward by `shear`
/// (0.2 ≈ a strong italic) and scaled down if it would overflow the box.
QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& box, double shear = 0,
                        Qt::Alignment align = Qt::AlignCenter);
/// Fills `path` and strokes it with the same brush `embolden` wide: a heavier weight than the
/// installed fonts offer.
void fillHeavy(QPainter& painter, const QPainterPath& path, const QBrush& brush, double embolden);

/// A parallelogram in `rect` whose top edge is moved right and bottom edge left by `slant` × height
/// / 2.
QPainterPath slanted(const QRectF& rect, double slant, double radius = 0);
/// A rounded rectangle path.
QPainterPath rounded(const QRectF& rect, double radius);

/// Darkens the edges of `rect` towards `color`.
void vignette(QPainter& painter, const QRectF& rect, const QColor& color, double innerFraction);

}  // namespace paint_kit
