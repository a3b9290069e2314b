#include "engine/geometry/svg_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;
// Larger than any arc a drawing holds, small enough for lengths along it to be measured.
constexpr double kLargestRadius = 1e8;

// The ellipse of an arc in centre form: a point at parameter t is
// centre + R(rotation) · (rx cos t, ry sin t).
struct Ellipse {
  QPointF centre;
  double rx, ry, cosPhi, sinPhi;

  QPointF at(double t) const {
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    return centre + QPointF(cosPhi * x - sinPhi * y, sinPhi * x + cosPhi * y);
  }
  // The derivative by t at parameter t.
  QPointF tangent(double t) const {
    const double x = -rx * std::sin(t), y = ry * std::cos(t);
    return {cosPhi * x - sinPhi * y, sinPhi * x + cosPhi * y};
  }
};

}  // namespace

void appendSvgArc(QPainterPath& path, const SvgArc& arc) {
  const QPointF from = path.currentPosition();
  if (from == arc.to) return;
  double rx = std::abs(arc.rx), ry = std::abs(arc.ry);
  if (rx == 0 || ry == 0) {
    path.lineTo(arc.to);
    return;
  }
  const double phi = arc.rotationDeg * kPi / 180;
  Ellipse e{{}, 0, 0, std::cos(phi), std::sin(phi)};

  // The end points in the ellipse's own axes, seen from their midpoint.
  const QPointF half = (from - arc.to) / 2;
  const double x1 = e.cosPhi * half.x() + e.sinPhi * half.y();
  const double y1 = -e.sinPhi * half.x() + e.cosPhi * half.y();

  // Radii too small to span the two points grow, keeping their ratio, until they just do.
  const double reach = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (reach > 1) {
    rx *= std::sqrt(reach);
    ry *= std::sqrt(reach);
  }
  // Very unequal radii (1e-30 and 1) scale up to an ellipse far beyond any drawing, whose
  // length Qt cannot measure (percentAtLength never settles): such an arc is drawn as the line
  // between its ends.
  if (std::max(rx, ry) > kLargestRadius) {
    path.lineTo(arc.to);
    return;
  }
  e.rx = rx;
  e.ry = ry;

  // Of the two centres, the flags pick the one on the side that gives the asked arc.
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
  const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
  double coef = std::sqrt(std::max(0.0, num / den));
  if (arc.largeArc == arc.sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry;
  const double cy1 = -coef * ry * x1 / rx;
  e.centre = QPointF(e.cosPhi * cx1 - e.sinPhi * cy1, e.sinPhi * cx1 + e.cosPhi * cy1) +
             (from + arc.to) / 2;

  const double start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
  const double end = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
  double sweep = end - start;
  if (arc.sweep && sweep < 0) sweep += 2 * kPi;
  if (!arc.sweep && sweep > 0) sweep -= 2 * kPi;
  // Radii or distances at the ends of the double range (1e-300 squared is 0) leave no usable
  // ellipse: the arc is drawn as the straight line it nearly is.
  if (!std::isfinite(sweep) || !std::isfinite(e.centre.x()) || !std::isfinite(e.centre.y()) ||
      !std::isfinite(rx) || !std::isfinite(ry)) {
    path.lineTo(arc.to);
    return;
  }

  // Pieces of at most 90° keep the cubic within a few parts in ten thousand of the ellipse.
  const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  QPointF p1 = from;
  for (int i = 0; i < pieces; ++i) {
    const double t1 = start + i * step, t2 = t1 + step;
    // The last piece ends exactly on the asked point, not on its rounded recomputation.
    const QPointF p2 = i + 1 == pieces ? arc.to : e.at(t2);
    path.cubicTo(p1 + k * e.tangent(t1), p2 - k * e.tangent(t2), p2);
    p1 = p2;
  }
}

}  // namespace engine
