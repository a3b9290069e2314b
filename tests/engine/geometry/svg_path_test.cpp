#include "engine/geometry/svg_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;

// The path's elements as text, "M x y", "L x y" and "C x1 y1 x2 y2 x y", numbers rounded to
// 1e-4, so a table can state a whole path.
QString describe(const QPainterPath& path) {
  QStringList parts;
  const auto number = [](double v) {
    const double r = std::round(v * 1e4) / 1e4;
    return QString::number(r == 0 ? 0 : r, 'g', 12);
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const char* tag = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : nullptr;
    if (tag) parts << QString::fromLatin1(tag);
    parts << number(e.x) << number(e.y);
  }
  return parts.join(u' ');
}

struct PathCase {
  const char* name;
  const char* text;
  const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgPathCommands : public ::testing::TestWithParam<PathCase> {};

// Catches a command, a relative form, an implicit repeat, a number form or a reflection rule of
// S and T read wrongly.
TEST_P(SvgPathCommands, ReadsThePath) {
  const PathCase& c = GetParam();
  const SvgPath parsed = SvgPath::parse(QString::fromUtf8(c.text));
  EXPECT_TRUE(parsed.ok()) << parsed.error.toStdString() << " at " << parsed.errorPosition;
  EXPECT_EQ(describe(parsed.path).toStdString(), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SvgPathCommands,
    ::testing::Values(
        PathCase{"absoluteLines", "M 10 20 L 30 40 H 50 V 60 Z",
                 "M 10 20 L 30 40 L 50 40 L 50 60 L 10 20"},
        PathCase{"relativeLines", "m 10 20 l 5 5 h 10 v -5 z",
                 "M 10 20 L 15 25 L 25 25 L 25 20 L 10 20"},
        PathCase{"pairsAfterAMoveAreLines", "M 1 2 3 4 m 1 1 2 2", "M 1 2 L 3 4 M 4 5 L 6 7"},
        PathCase{"repeatedCubics", "M0 0 C 0 10 10 10 10 0 20 -10 30 -10 30 0",
                 "M 0 0 C 0 10 10 10 10 0 C 20 -10 30 -10 30 0"},
        PathCase{"smoothCubicMirrorsTheLastControl", "M0 0 C 0 10 10 10 10 0 S 20 -10 20 0",
                 "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0"},
        PathCase{"smoothCubicAloneStartsAtTheCurrentPoint", "M0 0 S 10 10 20 0",
                 "M 0 0 C 0 0 10 10 20 0"},
        PathCase{"smoothCubicAfterAQuadDoesNotMirror", "M0 0 Q 30 30 60 0 S 70 10 80 0",
                 "M 0 0 C 20 20 40 20 60 0 C 60 0 70 10 80 0"},
        PathCase{"smoothQuadsMirrorInAChain", "M0 0 Q 30 30 60 0 T 120 0 T 180 0",
                 "M 0 0 C 20 20 40 20 60 0 C 80 -20 100 -20 120 0 C 140 20 160 20 180 0"},
        PathCase{"smoothQuadAloneIsStraight", "M0 0 T 30 0", "M 0 0 C 0 0 10 0 30 0"},
        PathCase{"relativeCurves", "m10 10 c 0 10 10 10 10 0 s 10 -10 10 0",
                 "M 10 10 C 10 20 20 20 20 10 C 20 0 30 0 30 10"},
        PathCase{"relativeQuads", "m0 0 q 30 30 60 0 t 60 0",
                 "M 0 0 C 20 20 40 20 60 0 C 80 -20 100 -20 120 0"},
        PathCase{"exponentThenPointStartsANumber", "M-1.5e1.5L.5.5", "M -15 0.5 L 0.5 0.5"},
        PathCase{"signStartsANumber", "M1-2L3-4", "M 1 -2 L 3 -4"},
        PathCase{"exponentForms", "M1e2,1E+1 L+2.5e-1-3.", "M 100 10 L 0.25 -3"},
        PathCase{"commasSpacesTabsAndNewlines", "  M 1,2\n\tL3 , 4\r\n", "M 1 2 L 3 4"},
        PathCase{"packedArcFlagsAndZeroRadiusLine", "M0 0 a0 0 0 0010 10", "M 0 0 L 10 10"},
        // Found by fuzzing: 1e-300 squared is 0, and the ellipse's centre came out NaN.
        PathCase{"arcRadiusAtTheEndOfTheRangeIsALine", "M0 0 A1e-300 1 45 1 0 2 2", "M 0 0 L 2 2"},
        // Found by fuzzing: radii 1e-30 and 1 scale up to a 1e30 ellipse whose length Qt's
        // percentAtLength never settles on.
        PathCase{"arcScaledBeyondAnyDrawingIsALine", "M5 5 A1e-30 1 45 1 0 2 0", "M 5 5 L 2 0"},
        PathCase{"drawingAfterCloseStartsAtTheSubpathStart", "M0 0 L10 0 Z L 0 10",
                 "M 0 0 L 10 0 L 0 0 M 0 0 L 0 10"},
        PathCase{"relativeMoveAfterCloseIsFromTheSubpathStart", "M5 5 L10 5 z m 1 1 l 1 0",
                 "M 5 5 L 10 5 L 5 5 M 6 6 L 7 6"},
        PathCase{"arcThatEndsWhereItStartsDrawsNothing", "M5 5 A 10 10 0 0 1 5 5 L 6 6",
                 "M 5 5 L 6 6"},
        PathCase{"empty", "", ""}, PathCase{"onlySpaces", " \n ", ""}),
    [](const auto& instance) { return std::string(instance.param.name); });

// One arc on a known ellipse: its centre, the true radii, the rotation, and the start angle and
// signed sweep of the ellipse's parameter, in degrees. `givenRx`/`givenRy` are the radii written
// in the path (too small or negative ones test the corrections).
struct ArcCase {
  const char* name;
  double cx, cy, rx, ry, rotationDeg, startDeg, sweepDeg;
  double givenRx, givenRy;
  bool relative;

  QPointF at(double deg) const {
    const double t = deg * kPi / 180, phi = rotationDeg * kPi / 180;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    return {cx + std::cos(phi) * x - std::sin(phi) * y, cy + std::sin(phi) * x + std::cos(phi) * y};
  }
  QString text() const {
    const QPointF from = at(startDeg), to = at(startDeg + sweepDeg);
    const QPointF end = relative ? to - from : to;
    const auto n = [](double v) { return QString::number(v, 'g', 17); };
    const QStringList parts = {QStringLiteral("M"),
                               n(from.x()),
                               n(from.y()),
                               relative ? QStringLiteral("a") : QStringLiteral("A"),
                               n(givenRx),
                               n(givenRy),
                               n(rotationDeg),
                               n(std::abs(sweepDeg) > 180 ? 1 : 0),
                               n(sweepDeg > 0 ? 1 : 0),
                               n(end.x()),
                               n(end.y())};
    return parts.join(u' ');
  }
  // Where `p` lies on the ellipse: its level (1 on the curve) and its angle in degrees.
  void locate(QPointF p, double& level, double& deg) const {
    const double phi = rotationDeg * kPi / 180;
    const QPointF d = p - QPointF(cx, cy);
    const double x = std::cos(phi) * d.x() + std::sin(phi) * d.y();
    const double y = -std::sin(phi) * d.x() + std::cos(phi) * d.y();
    level = (x / rx) * (x / rx) + (y / ry) * (y / ry);
    deg = std::atan2(y / ry, x / rx) * 180 / kPi;
  }
};

QPointF cubicAt(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

void PrintTo(const ArcCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgPathArcs : public ::testing::TestWithParam<ArcCase> {};

// Catches an arc on the wrong one of its four candidate ellipses (flags misread), off the true
// ellipse (centre, rotation or radius correction wrong), not ending on its end point, or drawn
// with a poor cubic fit.
TEST_P(SvgPathArcs, FollowTheTrueEllipse) {
  const ArcCase& c = GetParam();
  const SvgPath parsed = SvgPath::parse(c.text());
  ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
  const QPainterPath& path = parsed.path;
  const int pieces = int(std::ceil(std::abs(c.sweepDeg) / 90 - 1e-9));
  ASSERT_EQ(path.elementCount(), 1 + 3 * pieces) << describe(path).toStdString();
  const QPointF end = c.at(c.startDeg + c.sweepDeg);
  EXPECT_NEAR(path.currentPosition().x(), end.x(), 1e-9);
  EXPECT_NEAR(path.currentPosition().y(), end.y(), 1e-9);

  for (int i = 1; i < path.elementCount(); i += 3) {
    const QPointF p0 = path.elementAt(i - 1), p1 = path.elementAt(i), p2 = path.elementAt(i + 1),
                  p3 = path.elementAt(i + 2);
    for (int s = 0; s <= 16; ++s) {
      double level = 0, deg = 0;
      c.locate(cubicAt(p0, p1, p2, p3, s / 16.0), level, deg);
      EXPECT_NEAR(level, 1, 1e-3) << "piece " << i / 3 << " at " << s << "/16";
      // The angle, counted from the start in the sweep's direction, stays within the sweep.
      double along = std::fmod((c.sweepDeg > 0 ? deg - c.startDeg : c.startDeg - deg) + 720, 360);
      if (along > 359.99) along -= 360;
      EXPECT_LE(along, std::abs(c.sweepDeg) + 0.01) << "piece " << i / 3 << " at " << s << "/16";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SvgPathArcs,
    ::testing::Values(
        ArcCase{"quarterClockwise", 0, 0, 100, 100, 0, 0, 90, 100, 100, false},
        ArcCase{"threeQuartersLarge", 100, 100, 100, 100, 0, 270, 270, 100, 100, false},
        ArcCase{"smallCounterClockwise", -20, 40, 50, 50, 0, 90, -60, 50, 50, false},
        ArcCase{"largeCounterClockwise", 0, 0, 40, 40, 0, 0, -300, 40, 40, false},
        ArcCase{"rotatedEllipse", 10, 20, 60, 30, 30, 0, 90, 60, 30, false},
        ArcCase{"rotatedEllipseLarge", -5, 7, 80, 20, -45, 200, 250, 80, 20, false},
        ArcCase{"relativeRotated", 10, 20, 60, 30, 30, 40, -120, 60, 30, true},
        ArcCase{"radiiTooSmallAreScaledUp", 50, 0, 50, 25, 0, 180, 180, 10, 5, false},
        ArcCase{"negativeRadiiCountAsPositive", 0, 0, 100, 100, 0, 0, 90, -100, -100, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct BrokenCase {
  const char* name;
  const char* text;
  const char* kept;  // what is drawn: every segment before the error
  qsizetype position;
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgPathErrors : public ::testing::TestWithParam<BrokenCase> {};

// Catches malformed data that is accepted, that drops the segments read before the error, or
// that reports the wrong place.
TEST_P(SvgPathErrors, StopAtTheFirstErrorKeepingWhatCameBefore) {
  const BrokenCase& c = GetParam();
  const SvgPath parsed = SvgPath::parse(QString::fromUtf8(c.text));
  EXPECT_FALSE(parsed.ok());
  EXPECT_FALSE(parsed.error.isEmpty());
  EXPECT_EQ(parsed.errorPosition, c.position) << parsed.error.toStdString();
  EXPECT_EQ(describe(parsed.path).toStdString(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SvgPathErrors,
    ::testing::Values(BrokenCase{"missingNumberAtTheEnd", "M 10 10 L 20", "M 10 10", 12},
                      BrokenCase{"noMoveFirst", "L 10 10", "", 0},
                      BrokenCase{"garbageFirst", "  x", "", 2},
                      BrokenCase{"unknownCommand", "M 10 10 X 5 5", "M 10 10", 8},
                      BrokenCase{"halfARepeatedGroup", "M 10 10 L 20 20 30", "M 10 10 L 20 20", 18},
                      BrokenCase{"arcFlagNotZeroOrOne", "M 0 0 A 10 10 0 2 1 5 5", "M 0 0", 16},
                      BrokenCase{"exponentWithoutDigits", "M 1e", "", 3},
                      BrokenCase{"numberAfterClose", "M 0 0 L 10 10 Z 5", "M 0 0 L 10 10 L 0 0",
                                 16},
                      BrokenCase{"doubleSign", "M 0 0 L --1 2", "M 0 0", 8},
                      BrokenCase{"doubleComma", "M 0,,0", "", 4},
                      BrokenCase{"trailingComma", "M 0 0 L 10 10,", "M 0 0 L 10 10", 14},
                      BrokenCase{"commaBeforeTheFirstNumber", "M,0 0", "", 1},
                      BrokenCase{"numberOutOfRange", "M 0 0 L 1e999 0", "M 0 0", 8},
                      BrokenCase{"numberBeyondTheLargest", "M 0 0 Q 1 1 29 1.1e94", "M 0 0", 15},
                      BrokenCase{"lonePoint", "M 0 0 L . 5", "M 0 0", 8}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Catches a first contour that runs into the next subpath or loses a curve, and shows why the
// track animation measures it rather than the whole path.
TEST(SvgFirstContour, IsThePathUpToItsSecondMove) {
  const QPainterPath path = SvgPath::parse(u"M0 0 H100 Q 150 0 150 50 M 0 500 H 1000 Z L 5 5").path;
  const QPainterPath first = firstContour(path);
  EXPECT_EQ(describe(first).toStdString(), "M 0 0 L 100 0 C 133.3333 0 150 16.6667 150 50");

  const QPainterPath line = firstContour(SvgPath::parse(u"M0 0 H100 M 0 50 H 1000").path);
  EXPECT_DOUBLE_EQ(line.length(), 100);
  const QPointF middle = line.pointAtPercent(line.percentAtLength(50));
  EXPECT_NEAR(middle.x(), 50, 1e-6);
  EXPECT_NEAR(middle.y(), 0, 1e-6);

  EXPECT_EQ(describe(firstContour(SvgPath::parse(u"M0 0 L10 0 Z L 0 10").path)).toStdString(),
            "M 0 0 L 10 0 L 0 0");
  EXPECT_TRUE(firstContour(QPainterPath()).isEmpty());
}

// Catches numbers so large that measuring the track never ends (found by fuzzing: a curve to
// y = 1.1e94 kept QPainterPath::percentAtLength searching forever, freezing the camera page).
TEST(SvgPathLimits, TheLargestNumbersStillMeasure) {
  const double big = SvgPath::kLargestNumber;
  const SvgPath parsed =
      SvgPath::parse(QStringLiteral("M0,0 Q1,1 29,%1 l%1 -%1 q%1 0 1 %1").arg(big, 0, 'g', 17));
  ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
  const QPainterPath contour = firstContour(parsed.path);
  const double length = contour.length();
  ASSERT_GT(length, big);
  const double percent = contour.percentAtLength(length / 2);
  EXPECT_GT(percent, 0);
  EXPECT_LT(percent, 1);
}

}  // namespace
}  // namespace engine
