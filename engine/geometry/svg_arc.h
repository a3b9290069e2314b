#pragma once

#include <QPainterPath>
#include <QPointF>

namespace engine {

/// One elliptical arc of SVG path data in its endpoint form: radii, the x-axis rotation in
/// degrees, the large-arc and sweep flags, and the end point.
struct SvgArc {
  double rx = 0;
  double ry = 0;
  double rotationDeg = 0;
  bool largeArc = false;
  bool sweep = false;
  QPointF to;
};

/// Appends `arc` from `path`'s current point as cubic curves of at most 90° each. Negative radii
/// count as positive, radii too small to reach the end point are scaled up, a zero radius draws a
/// straight line, and an arc that ends where it starts draws nothing. An arc whose (scaled) radius
/// exceeds 1e8, or whose ellipse cannot be computed in doubles, is drawn as a straight line.
void appendSvgArc(QPainterPath& path, const SvgArc& arc);

}  // namespace engine
