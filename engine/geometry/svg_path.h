#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringView>

namespace engine {

/// SVG path data read into a QPainterPath. Like an SVG renderer, reading stops at the first error
/// and keeps every segment completed before it; the error and its offset say where and why.
struct SvgPath {
  QPainterPath path;
  /// Offset in the text where reading stopped on an error, or -1 when all of it was read.
  qsizetype errorPosition = -1;
  /// What was wrong at `errorPosition`; empty when nothing was.
  QString error;

  bool ok() const { return errorPosition < 0; }

  /// The largest magnitude a number may have. Far beyond any drawing, and small enough that
  /// length look-ups on the path (Qt's, which seek a point to within 0.01) still end: at 1e94 a
  /// single curve kept percentAtLength searching for good.
  static constexpr double kLargestNumber = 1e7;

  /// Reads path data with the commands M L H V C S Q T A Z and their relative (lower-case)
  /// forms, repeated argument groups after a command, and numbers in every SVG form ("-1.5e-3",
  /// ".5.5" as two numbers, "1-2" as two numbers, commas or spaces between them) up to
  /// kLargestNumber. S and T reflect
  /// the previous curve's control point; arcs become cubic curves (radii scaled up when too
  /// small to reach the end point; a zero radius draws a line). Empty data is an empty path.
  static SvgPath parse(QStringView data);
};

/// The first contour (subpath) of `path`: its elements up to the second move. Length and point
/// look-ups on it measure one lap of a track without a stray later piece.
QPainterPath firstContour(const QPainterPath& path);

}  // namespace engine
