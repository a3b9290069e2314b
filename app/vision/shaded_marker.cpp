#include "app/vision/shaded_marker.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {
constexpr int kGrid = 6;
constexpr int kGridPixels = 8;
constexpr int kGridMargin = 2;  // only the centre of a cell counts: blur smears its edges
constexpr int kGridInner = kGridPixels - 2 * kGridMargin;
}  // namespace

std::optional<ShadedRead> readShadedMarker(const cv::Mat& gray,
                                           const std::vector<cv::Point2f>& quad,
                                           const cv::aruco::Dictionary& dictionary,
                                           double noiseSigma, double minGap) {
  CV_Assert(quad.size() == 4 && dictionary.markerSize == kGrid - 2);
  const float side = kGrid * kGridPixels;
  const cv::Point2f square[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  cv::Mat canonical;
  cv::warpPerspective(gray, canonical, cv::getPerspectiveTransform(quad.data(), square),
                      cv::Size(int(side), int(side)), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  double level[kGrid][kGrid];
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      level[y][x] =
          cv::mean(canonical(cv::Rect(x * kGridPixels + kGridMargin, y * kGridPixels + kGridMargin,
                                      kGridInner, kGridInner)))[0];

  // Least-squares plane a + b·x + c·y through the border cells (cell coordinates, centred).
  cv::Mat a(20, 3, CV_64F), b(20, 1, CV_64F);
  int row = 0;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      if (x != 0 && y != 0 && x != kGrid - 1 && y != kGrid - 1) continue;
      a.at<double>(row, 0) = 1;
      a.at<double>(row, 1) = x - 2.5;
      a.at<double>(row, 2) = y - 2.5;
      b.at<double>(row, 0) = level[y][x];
      ++row;
    }
  cv::Mat plane;
  if (!cv::solve(a, b, plane, cv::DECOMP_SVD)) return std::nullopt;
  const auto lit = [&](int x, int y) {
    return plane.at<double>(0) + plane.at<double>(1) * (x - 2.5) + plane.at<double>(2) * (y - 2.5);
  };
  double borderWorst = 0;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      if (x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1)
        borderWorst = std::max(borderWorst, std::abs(level[y][x] - lit(x, y)));

  std::vector<double> rise;
  for (int y = 1; y < kGrid - 1; ++y)
    for (int x = 1; x < kGrid - 1; ++x) rise.push_back(level[y][x] - lit(x, y));
  std::vector<double> sorted = rise;
  std::sort(sorted.begin(), sorted.end());
  double gap = 0, threshold = 0;
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    if (sorted[i + 1] - sorted[i] > gap) {
      gap = sorted[i + 1] - sorted[i];
      threshold = (sorted[i] + sorted[i + 1]) / 2;
    }
  }
  // A cell mean of kGridInner² pixels: grain runs along lines, so count a quarter of them as free.
  const double cellSigma = noiseSigma / std::sqrt(kGridInner * kGridInner / 4.0);
  if (gap < std::max(minGap, 4 * cellSigma)) return std::nullopt;
  // The dark cells must sit on the plane (they are black like the border), and so must the
  // border itself: a checkered flag or a picture detail fails here.
  if (borderWorst > gap / 3 || sorted.front() < -gap / 3 || threshold < gap / 3)
    return std::nullopt;
  for (const double r : sorted)
    if (r < threshold && r > gap / 3) return std::nullopt;

  cv::Mat bits(kGrid - 2, kGrid - 2, CV_8UC1);
  for (int i = 0; i < 16; ++i) bits.at<uchar>(i / 4, i % 4) = rise[std::size_t(i)] > threshold;
  int id = -1, rotation = 0;
  if (!dictionary.identify(bits, id, rotation, 0)) return std::nullopt;
  ShadedRead read;
  read.id = id;
  // The quad turned so that its first corner is the marker's own first corner.
  for (std::size_t i = 0; i < 4; ++i) read.corners[i] = quad[(i + 4 - std::size_t(rotation)) % 4];
  return read;
}
