#include "app/vision/broken_outline.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace {
// The boundary is followed by a polygon within this many pixels.
constexpr double kEpsilon = 2.5;
// Boundaries of more vertices than this are grain or scenery, not a marker with an occluder.
constexpr int kMaxVertices = 60;
// An edge much shorter than both its neighbours (a corner rounded by blur) is folded into a
// corner where the neighbours' lines meet.
constexpr double kShortEdgeShare = 0.3;
constexpr double kShortEdgeMax = 10;
// A square's corner turns by about a right angle; perspective and tilt spread it over 40–140°.
constexpr double kMinTurnSine = 0.64;
// The sides next to a side seen whole must be seen over this share of its length at least.
constexpr double kMinSideSeen = 0.3;

struct Line {
  cv::Point2f p, d;  // a point on the line and its direction (unit)
};

double length(cv::Point2f v) {
  return std::hypot(double(v.x), double(v.y));
}

double cross(cv::Point2f a, cv::Point2f b) {
  return double(a.x) * b.y - double(a.y) * b.x;
}

std::optional<cv::Point2f> meet(const Line& a, const Line& b) {
  const double den = cross(a.d, b.d);
  if (std::abs(den) < 0.2) return std::nullopt;  // within about 12° of parallel
  const double t = cross(b.p - a.p, b.d) / den;
  return a.p + a.d * float(t);
}

cv::Point2f project(const Line& l, cv::Point2f q) {
  return l.p + l.d * l.d.dot(q - l.p);
}

// The line through the boundary pixels from index `from` to `to` (forward, round the end), the
// ends left out where blur rounds the corners; the vertices' chord when too few remain.
Line fitEdge(const std::vector<cv::Point>& contour, int from, int to, cv::Point2f a,
             cv::Point2f b) {
  const int n = int(contour.size());
  const int count = (to - from + n) % n;
  const int skip = count * 15 / 100;
  std::vector<cv::Point2f> points;
  for (int k = skip; k <= count - skip; ++k)
    points.emplace_back(contour[std::size_t((from + k) % n)]);
  const cv::Point2f chord = b - a;
  const double chordLength = length(chord);
  Line line{a, chordLength > 0 ? chord * float(1 / chordLength) : cv::Point2f(1, 0)};
  if (points.size() < 5) return line;
  cv::Vec4f fit;
  cv::fitLine(points, fit, cv::DIST_L2, 0, 0.01, 0.01);
  line = {{fit[2], fit[3]}, {fit[0], fit[1]}};
  if (line.d.dot(chord) < 0) line.d = -line.d;
  return line;
}

double signedArea(const std::array<cv::Point2f, 4>& q) {
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i) sum += cross(q[i], q[(i + 1) % 4]);
  return sum / 2;
}

bool convexQuad(const std::array<cv::Point2f, 4>& q) {
  int positive = 0, negative = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const double c = cross(q[(i + 1) % 4] - q[i], q[(i + 2) % 4] - q[(i + 1) % 4]);
    (c > 0 ? positive : negative)++;
  }
  return positive == 4 || negative == 4;
}

// Folds edges much shorter than both neighbours into one corner. `at` holds each vertex's index
// on the boundary and follows the folding (the folded corner keeps the first one's index).
void foldShortEdges(std::vector<cv::Point2f>& poly, std::vector<int>& at) {
  for (bool folded = true; folded && poly.size() > 4;) {
    folded = false;
    const std::size_t n = poly.size();
    for (std::size_t j = 0; j < n && poly.size() > 4; ++j) {
      const std::size_t a = j, b = (j + 1) % n, p = (j + n - 1) % n, q = (j + 2) % n;
      const double edge = length(poly[b] - poly[a]);
      const double before = length(poly[a] - poly[p]), after = length(poly[q] - poly[b]);
      if (edge > kShortEdgeMax || edge > kShortEdgeShare * std::min(before, after)) continue;
      const Line l1{poly[p], (poly[a] - poly[p]) * float(1 / std::max(before, 1e-6))};
      const Line l2{poly[b], (poly[q] - poly[b]) * float(1 / std::max(after, 1e-6))};
      const std::optional<cv::Point2f> corner = meet(l1, l2);
      const cv::Point2f middle = (poly[a] + poly[b]) * 0.5f;
      poly[a] = corner && length(*corner - middle) < 3 * edge + 2 ? *corner : middle;
      poly.erase(poly.begin() + std::ptrdiff_t(b));
      at.erase(at.begin() + std::ptrdiff_t(b));
      folded = true;
      break;
    }
  }
}

}  // namespace

std::vector<BrokenOutline> findBrokenOutlines(const cv::Mat& binary, double minSide, float scale,
                                              cv::Point2f offset, int maxOutlines) {
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  std::vector<std::pair<double, BrokenOutline>> found;
  std::vector<cv::Point> approx;
  for (std::size_t ci = 0; ci < contours.size(); ++ci) {
    const std::vector<cv::Point>& contour = contours[ci];
    if (double(contour.size()) < 2.5 * minSide) continue;
    cv::approxPolyDP(contour, approx, kEpsilon, true);
    if (approx.size() < 5 || approx.size() > std::size_t(kMaxVertices)) continue;
    // Each vertex's index on the boundary: the polygon's vertices are boundary pixels, in order.
    std::vector<int> at;
    std::vector<cv::Point2f> poly;
    {
      const int n = int(contour.size());
      int k = int(std::find(contour.begin(), contour.end(), approx[0]) - contour.begin());
      if (k >= n) continue;
      bool lost = false;
      for (const cv::Point& v : approx) {
        int steps = 0;
        while (contour[std::size_t(k)] != v && steps < n) k = (k + 1) % n, ++steps;
        if (steps >= n) {
          lost = true;
          break;
        }
        at.push_back(k);
        poly.emplace_back(v);
      }
      if (lost) continue;
    }
    foldShortEdges(poly, at);
    const int n = int(poly.size());
    if (n < 5) continue;
    double area = 0;
    for (int i = 0; i < n; ++i) area += cross(poly[std::size_t(i)], poly[std::size_t((i + 1) % n)]);
    for (const double inside : {1.0, -1.0}) {
      // The marker lies inside the boundary (the outline of a dark region) or outside it (the
      // boundary of a light region round it, such as its quiet zone cut by the occluder): its
      // corners turn with the boundary's orientation, or against it.
      const double orientation = (area > 0 ? 1 : -1) * inside;
      std::vector<char> convex(std::size_t(n), 0);
      std::vector<double> len(static_cast<std::size_t>(n));
      const auto v = [&](int i) { return poly[std::size_t(((i % n) + n) % n)]; };
      const auto idx = [&](int i) { return at[std::size_t(((i % n) + n) % n)]; };
      for (int i = 0; i < n; ++i) {
        const cv::Point2f e1 = v(i) - v(i - 1), e2 = v(i + 1) - v(i);
        const double l1 = length(e1), l2 = length(e2);
        len[std::size_t(i)] = l2;  // edge i runs from vertex i to vertex i + 1
        if (l1 <= 0 || l2 <= 0) continue;
        const double sine = cross(e1, e2) / (l1 * l2);
        convex[std::size_t(i)] = sine * orientation > kMinTurnSine;
      }
      const auto edgeLength = [&](int i) { return len[std::size_t(((i % n) + n) % n)]; };
      const auto isConvex = [&](int i) { return convex[std::size_t(((i % n) + n) % n)] != 0; };
      const auto edgeLine = [&](int i) {
        return fitEdge(contour, idx(i), idx(i + 1), v(i), v(i + 1));
      };
      for (int i = 0; i < n; ++i) {
        if (!isConvex(i) || isConvex(i - 1)) continue;  // not the start of a run of convex corners
        int run = 1;
        while (run < 5 && isConvex(i + run)) ++run;
        if (run < 2 || run > 4) continue;
        BrokenOutline outline;
        double key = 0;
        if (run == 2) {
          // One side seen whole between two corners; the sides next to it run under the occluder.
          const double seen = edgeLength(i);
          if (seen < minSide || edgeLength(i - 1) < kMinSideSeen * seen ||
              edgeLength(i + 1) < kMinSideSeen * seen || edgeLength(i - 1) > 2 * seen ||
              edgeLength(i + 1) > 2 * seen)
            continue;
          const Line before = edgeLine(i - 1), side = edgeLine(i), after = edgeLine(i + 1);
          const std::optional<cv::Point2f> b = meet(before, side), c = meet(side, after);
          if (!b || !c) continue;
          outline.partial = true;
          outline.corners = {*b, *c, project(after, v(i + 2)), project(before, v(i - 1))};
          if (signedArea(outline.corners) < 0)
            outline.corners = {*c, *b, outline.corners[3], outline.corners[2]};
          key = seen;
        } else {
          // Three or four corners: the lines of the four sides, one of them perhaps seen in part.
          if (edgeLength(i) < minSide || edgeLength(i + 1) < minSide ||
              edgeLength(i - 1) < kMinSideSeen * minSide ||
              edgeLength(i + 2) < kMinSideSeen * minSide)
            continue;
          const Line l0 = edgeLine(i - 1), l1 = edgeLine(i), l2 = edgeLine(i + 1),
                     l3 = edgeLine(i + 2);
          const std::optional<cv::Point2f> p0 = meet(l0, l1), p1 = meet(l1, l2), p2 = meet(l2, l3),
                                           p3 = meet(l3, l0);
          if (!p0 || !p1 || !p2 || !p3) continue;
          outline.corners = {*p0, *p1, *p2, *p3};
          if (!convexQuad(outline.corners)) continue;
          if (signedArea(outline.corners) < 0) std::swap(outline.corners[1], outline.corners[3]);
          // The hidden corner lies within reach of the seen ones, not far out along a side.
          double shortest = 1e9, longest = 0;
          for (std::size_t k = 0; k < 4; ++k) {
            const double s = length(outline.corners[(k + 1) % 4] - outline.corners[k]);
            shortest = std::min(shortest, s);
            longest = std::max(longest, s);
          }
          if (shortest < 0.5 * minSide || longest > 3 * shortest) continue;
          key = longest;
        }
        for (cv::Point2f& p : outline.corners) p = p * scale + offset;
        found.emplace_back(key, outline);
      }
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<BrokenOutline> outlines;
  for (std::size_t k = 0; k < found.size() && int(k) < maxOutlines; ++k)
    outlines.push_back(found[k].second);
  return outlines;
}
