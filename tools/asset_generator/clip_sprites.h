#pragma once

#include <QImage>
#include <QRectF>

// Pre-rendered pieces the clips move around, and the easing curves they move along.
namespace clip_sprites {

/// The gate mark followed by the wordmark, `markPx` high, cropped to its ink with a margin;
/// `markRect` receives where the mark sits inside the image.
QImage lockup(double markPx, QRectF* markRect = nullptr);
/// The dark stage backdrop at `width` × `height` pixels.
QImage stage(int width, int height, uint32_t seed);

double clamp01(double v);
/// Where `t` lies between `from` and `to`, clamped to 0..1.
double progress(double t, double from, double to);
double easeOutCubic(double x);
double easeInCubic(double x);
double easeInOutCubic(double x);
double easeOutBack(double x);

}  // namespace clip_sprites
