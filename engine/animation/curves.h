#pragma once

#include <functional>
#include <string>

namespace engine {

/// An easing curve: maps t in [0, 1] to a progress value (which may overshoot, e.g. back/elastic).
class Curve {
 public:
  Curve();  // linear
  /// A curve from its formula; an empty `transform` means linear.
  Curve(std::function<double(double)> transform, std::string name);

  /// The curve at t; t is clamped to [0, 1], and the ends map exactly to 0 and 1 whatever the
  /// formula gives there, so an animation always starts and settles exactly.
  double transform(double t) const;
  double operator()(double t) const { return transform(t); }
  /// Text form, e.g. "Cubic(0.215, 0.61, 0.355, 1.0)".
  const std::string& name() const { return name_; }
  /// 1 - curve(1 - t), named "FlippedCurve(<name>)".
  Curve flipped() const;

 private:
  std::function<double(double)> fn_;
  std::string name_;
};

/// The standard curves. Cubic ones are CSS-style cubic Béziers from (0,0) to (1,1).
namespace curves {
/// t itself, named "Linear".
Curve linear();
/// The Bézier with control points (a, b) and (c, d), named "<name>(a, b, c, d)". The x values a
/// and c are clamped to [0, 1] so that x grows with the curve parameter and every x has one y.
Curve cubic(double a, double b, double c, double d, std::string name = "Cubic");
Curve ease();            // (0.25, 0.1, 0.25, 1.0)
Curve easeIn();          // (0.42, 0.0, 1.0, 1.0)
Curve easeOut();         // (0.0, 0.0, 0.58, 1.0)
Curve easeInOut();       // (0.42, 0.0, 0.58, 1.0)
Curve easeOutCubic();    // (0.215, 0.61, 0.355, 1.0)
Curve easeInOutCubic();  // (0.645, 0.045, 0.355, 1.0)
Curve easeOutBack();     // (0.175, 0.885, 0.32, 1.275)
Curve easeOutQuart();    // (0.165, 0.84, 0.44, 1.0)
Curve easeInOutSine();   // (0.445, 0.05, 0.55, 0.95)
Curve fastOutSlowIn();   // (0.4, 0.0, 0.2, 1.0)
/// 2^(-10t) · sin((t - p/4) · 2π / p) + 1, named "ElasticOutCurve(p)". A period that is not
/// positive and finite would divide by zero; the default 0.4 is used instead.
Curve elasticOut(double period = 0.4);
/// `inner` stretched over [begin, end]: 0 before, 1 after; named "Interval(begin⋯end)", followed
/// by "➩<inner name>" when `inner` is not linear. With end <= begin it is a step at `begin`.
Curve interval(double begin, double end, Curve inner = linear());

/// Shortest text that reads back as `v`, with ".0" on whole numbers ("1.0", "0.61", "3.5").
std::string formatNumber(double v);
}  // namespace curves

}  // namespace engine
