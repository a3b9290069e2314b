#include "engine/animation/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

struct CubicCase {
  const char* label;
  Curve curve;
  double a, b, c, d;  // control points written out here, independently of the library
  const char* name;
};

class CubicCurveTest : public testing::TestWithParam<CubicCase> {};

// One coordinate of the Bézier from 0 to 1 with inner control values p1, p2, in Bernstein form.
double bezier(double s, double p1, double p2) {
  const double u = 1 - s;
  return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// Catches a wrong control point, a solver that stops early or inverts the wrong axis: every
// point (x(s), y(s)) of the Bézier must lie on the curve.
TEST_P(CubicCurveTest, PassesThroughBezierPoints) {
  const CubicCase& c = GetParam();
  for (int i = 1; i < 100; ++i) {
    const double s = i / 100.0;
    const double x = bezier(s, c.a, c.c);
    EXPECT_NEAR(c.curve.transform(x), bezier(s, c.b, c.d), 1e-6) << "s=" << s;
  }
  EXPECT_EQ(c.curve.name(), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Named, CubicCurveTest,
    testing::Values(
        CubicCase{"ease", curves::ease(), 0.25, 0.1, 0.25, 1.0, "Cubic(0.25, 0.1, 0.25, 1.0)"},
        CubicCase{"easeIn", curves::easeIn(), 0.42, 0.0, 1.0, 1.0, "Cubic(0.42, 0.0, 1.0, 1.0)"},
        CubicCase{"easeOut", curves::easeOut(), 0.0, 0.0, 0.58, 1.0, "Cubic(0.0, 0.0, 0.58, 1.0)"},
        CubicCase{"easeInOut", curves::easeInOut(), 0.42, 0.0, 0.58, 1.0,
                  "Cubic(0.42, 0.0, 0.58, 1.0)"},
        CubicCase{"easeOutCubic", curves::easeOutCubic(), 0.215, 0.61, 0.355, 1.0,
                  "Cubic(0.215, 0.61, 0.355, 1.0)"},
        CubicCase{"easeInOutCubic", curves::easeInOutCubic(), 0.645, 0.045, 0.355, 1.0,
                  "Cubic(0.645, 0.045, 0.355, 1.0)"},
        CubicCase{"easeOutBack", curves::easeOutBack(), 0.175, 0.885, 0.32, 1.275,
                  "Cubic(0.175, 0.885, 0.32, 1.275)"},
        CubicCase{"easeOutQuart", curves::easeOutQuart(), 0.165, 0.84, 0.44, 1.0,
                  "Cubic(0.165, 0.84, 0.44, 1.0)"},
        CubicCase{"easeInOutSine", curves::easeInOutSine(), 0.445, 0.05, 0.55, 0.95,
                  "Cubic(0.445, 0.05, 0.55, 0.95)"},
        CubicCase{"fastOutSlowIn", curves::fastOutSlowIn(), 0.4, 0.0, 0.2, 1.0,
                  "Cubic(0.4, 0.0, 0.2, 1.0)"},
        CubicCase{"custom", curves::cubic(0.1, 0.7, 0.9, 0.3, "Mine"), 0.1, 0.7, 0.9, 0.3,
                  "Mine(0.1, 0.7, 0.9, 0.3)"}),
    [](const auto& instance) { return std::string(instance.param.label); });

// Catches overshooting curves clipped to 1: the dialog's opening scale relies on the bounce.
TEST(CurvesTest, EaseOutBackOvershootsAroundSixTenths) {
  const Curve back = curves::easeOutBack();
  EXPECT_GT(back.transform(0.6), 1.05);
  EXPECT_LT(back.transform(0.2), 1.0);
}

// Catches a wrong sign or period in the elastic formula, checked against the closed form.
TEST(CurvesTest, ElasticOutFollowsClosedForm) {
  for (double p : {0.4, 3.5}) {
    const Curve elastic = curves::elasticOut(p);
    for (double t : {0.05, 0.2, 0.37, 0.5, 0.8, 0.99}) {
      const double expected =
          std::pow(2.0, -10 * t) * std::sin((t - p / 4) * 2 * std::numbers::pi / p) + 1;
      EXPECT_NEAR(elastic.transform(t), expected, 1e-12) << "p=" << p << " t=" << t;
    }
  }
  EXPECT_EQ(curves::elasticOut(3.5).name(), "ElasticOutCurve(3.5)");
  EXPECT_EQ(curves::elasticOut().name(), "ElasticOutCurve(0.4)");
}

// Catches a zero or negative period turning every value into NaN.
TEST(CurvesTest, ElasticOutRejectsPeriodThatWouldDivideByZero) {
  const Curve elastic = curves::elasticOut(0);
  EXPECT_FALSE(std::isnan(elastic.transform(0.5)));
  EXPECT_EQ(elastic.name(), "ElasticOutCurve(0.4)");
}

// Catches an interval that is not 0 before, 1 after, or maps its span wrongly into the inner curve.
TEST(CurvesTest, IntervalStretchesInnerCurveOverItsSpan) {
  const Curve plain = curves::interval(0.7, 1.0);
  const Curve shaped = curves::interval(0.2, 0.6, curves::easeOutCubic());
  const Curve inner = curves::easeOutCubic();
  for (double t : {0.0, 0.1, 0.3, 0.5, 0.69, 0.7, 0.75, 0.85, 0.95, 1.0}) {
    EXPECT_NEAR(plain.transform(t), std::clamp((t - 0.7) / 0.3, 0.0, 1.0), 1e-12) << t;
    EXPECT_NEAR(shaped.transform(t), inner.transform(std::clamp((t - 0.2) / 0.4, 0.0, 1.0)), 1e-12)
        << t;
  }
  EXPECT_EQ(plain.name(), "Interval(0.7⋯1.0)");
  EXPECT_EQ(shaped.name(), "Interval(0.2⋯0.6)➩Cubic(0.215, 0.61, 0.355, 1.0)");
}

// Catches a division by zero when an interval has no width.
TEST(CurvesTest, EmptyIntervalIsAStep) {
  const Curve step = curves::interval(0.5, 0.5);
  EXPECT_EQ(step.transform(0.49), 0.0);
  EXPECT_EQ(step.transform(0.5), 1.0);
  EXPECT_EQ(step.transform(0.8), 1.0);
}

// Catches flipping that mirrors only one axis.
TEST(CurvesTest, FlippedMirrorsBothAxes) {
  const Curve c = curves::easeOutCubic();
  const Curve f = c.flipped();
  for (double t : {0.1, 0.25, 0.5, 0.75, 0.9})
    EXPECT_NEAR(f.transform(t), 1 - c.transform(1 - t), 1e-12);
  EXPECT_LT(f.transform(0.5), 0.5);  // an ease-out flipped eases in
  EXPECT_EQ(f.name(), "FlippedCurve(Cubic(0.215, 0.61, 0.355, 1.0))");
}

// Catches an animation that does not start or settle exactly: every curve, even one whose formula
// misses its ends, must give exactly 0 at 0 and 1 at 1, and clamp inputs outside [0, 1].
TEST(CurvesTest, EveryCurveHitsItsEndsExactly) {
  const Curve offEnds([](double t) { return 0.3 + 0.2 * t; }, "OffEnds");
  const std::vector<Curve> all = {curves::linear(),
                                  Curve(),
                                  curves::ease(),
                                  curves::easeIn(),
                                  curves::easeOut(),
                                  curves::easeInOut(),
                                  curves::easeOutCubic(),
                                  curves::easeInOutCubic(),
                                  curves::easeOutBack(),
                                  curves::easeOutQuart(),
                                  curves::easeInOutSine(),
                                  curves::fastOutSlowIn(),
                                  curves::elasticOut(),
                                  curves::elasticOut(3.5),
                                  curves::interval(0.7, 1.0),
                                  curves::interval(0.2, 0.6, curves::easeOutBack()),
                                  curves::easeOutQuart().flipped(),
                                  offEnds,
                                  offEnds.flipped(),
                                  curves::interval(0.1, 0.9, offEnds)};
  for (const Curve& c : all) {
    EXPECT_EQ(c.transform(0), 0.0) << c.name();
    EXPECT_EQ(c.transform(1), 1.0) << c.name();
    EXPECT_EQ(c.transform(-0.5), 0.0) << c.name();
    EXPECT_EQ(c.transform(1.5), 1.0) << c.name();
    EXPECT_EQ(c.transform(std::nan("")), 0.0) << c.name();
  }
}

}  // namespace
}  // namespace engine
