/*
 * Builds easing curves as values that pair a formula with a text name. Curve::transform() answers
 * both ends itself and passes the formula only a t strictly between 0 and 1. The named Béziers go
 * through cubic(), which solves x for the curve parameter and evaluates y there. flipped() and
 * interval() wrap a copy of another curve, so the result does not depend on the original's
 * lifetime.
 */
#include "engine/animation/curves.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace engine {

// No formula means transform() returns t; interval() recognises this curve by its name.
Curve::Curve() : Curve(nullptr, "Linear") {}

Curve::Curve(std::function<double(double)> transform, std::string name)
    : fn_(std::move(transform)), name_(std::move(name)) {}

double Curve::transform(double t) const {
  if (!(t > 0)) return 0;  // also catches NaN
  if (t >= 1) return 1;
  return fn_ ? fn_(t) : t;
}

Curve Curve::flipped() const {
  Curve inner = *this;
  return Curve([inner](double t) { return 1 - inner.transform(1 - t); },
               "FlippedCurve(" + name_ + ")");
}

namespace curves {

namespace {

// x(s) or y(s) of a Bézier from 0 to 1 with inner control values p1, p2, in polynomial form.
struct BezierAxis {
  double a, b, c;
  // The Bernstein form multiplied out. Handles 0.25 and 0.25 give a = 1, b = -0.75, c = 0.75; the
  // three sum to 1, so at(1) is 1.
  BezierAxis(double p1, double p2) : a(1 - 3 * p2 + 3 * p1), b(3 * p2 - 6 * p1), c(3 * p1) {}
  double at(double s) const { return ((a * s + b) * s + c) * s; }
  double slope(double s) const { return (3 * a * s + 2 * b) * s + c; }
};

// The curve parameter s with x(s) = x. Newton converges in a few steps on these gentle curves;
// bisection takes over where the slope is flat or a step leaves [0, 1].
double solveParameter(const BezierAxis& x, double target) {
  constexpr double kTolerance = 1e-9;
  double s = target;
  for (int i = 0; i < 8; ++i) {
    const double error = x.at(s) - target;
    if (std::abs(error) < kTolerance) return s;
    const double slope = x.slope(s);
    if (std::abs(slope) < 1e-9) break;
    s -= error / slope;
    if (s < 0 || s > 1) break;
  }
  // Bisection needs x to rise from 0 to 1, which the clamped handles in cubic() ensure. It probes
  // the target first: if x(0.3) is below 0.3, `lo` becomes 0.3 and the next probe is 0.65.
  double lo = 0, hi = 1;
  s = target;
  for (int i = 0; i < 100; ++i) {
    const double value = x.at(s);
    if (std::abs(value - target) < kTolerance) break;
    (value < target ? lo : hi) = s;
    s = (lo + hi) / 2;
  }
  return s;
}

}  // namespace

std::string formatNumber(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, res.ptr);
  // 1 becomes "1.0", while text with a point or an exponent, and infinity or NaN, stays as it is.
  if (std::isfinite(v) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

Curve linear() {
  return Curve();
}

Curve cubic(double a, double b, double c, double d, std::string name) {
  // Only the x handles are clamped; y may leave [0, 1], which is how easeOutBack overshoots. The
  // name is built afterwards and shows the clamped values.
  a = std::clamp(a, 0.0, 1.0);
  c = std::clamp(c, 0.0, 1.0);
  const BezierAxis x(a, c), y(b, d);
  name += "(" + formatNumber(a) + ", " + formatNumber(b) + ", " + formatNumber(c) + ", " +
          formatNumber(d) + ")";
  return Curve([x, y](double t) { return y.at(solveParameter(x, t)); }, std::move(name));
}

Curve ease() {
  return cubic(0.25, 0.1, 0.25, 1.0);
}
Curve easeIn() {
  return cubic(0.42, 0.0, 1.0, 1.0);
}
Curve easeOut() {
  return cubic(0.0, 0.0, 0.58, 1.0);
}
Curve easeInOut() {
  return cubic(0.42, 0.0, 0.58, 1.0);
}
Curve easeOutCubic() {
  return cubic(0.215, 0.61, 0.355, 1.0);
}
Curve easeInOutCubic() {
  return cubic(0.645, 0.045, 0.355, 1.0);
}
Curve easeOutBack() {
  return cubic(0.175, 0.885, 0.32, 1.275);
}
Curve easeOutQuart() {
  return cubic(0.165, 0.84, 0.44, 1.0);
}
Curve easeInOutSine() {
  return cubic(0.445, 0.05, 0.55, 0.95);
}
Curve fastOutSlowIn() {
  return cubic(0.4, 0.0, 0.2, 1.0);
}

Curve elasticOut(double period) {
  // Written as a negation so that NaN also falls back to 0.4.
  if (!(period > 0) || !std::isfinite(period)) period = 0.4;
  const double p = period;
  return Curve(
      [p](double t) {
        // With p = 0.4 the value is 1.25 at t = 0.2 and 0.9375 at t = 0.4. The formula ends
        // slightly above 1, and transform() supplies the exact 1.
        return std::pow(2.0, -10 * t) * std::sin((t - p / 4) * 2 * std::numbers::pi / p) + 1;
      },
      "ElasticOutCurve(" + formatNumber(p) + ")");
}

Curve interval(double begin, double end, Curve inner) {
  std::string name = "Interval(" + formatNumber(begin) + "⋯" + formatNumber(end) + ")";
  if (inner.name() != "Linear") name += "➩" + inner.name();
  return Curve(
      [begin, end, inner](double t) {
        // Must precede the division, which an empty interval would turn into a division by zero.
        if (!(end > begin)) return t < begin ? 0.0 : 1.0;
        // interval(0.5, 1) maps 0.75 to 0.5; positions outside the interval are clamped by the
        // inner transform().
        return inner.transform((t - begin) / (end - begin));
      },
      std::move(name));
}

}  // namespace curves

}  // namespace engine
