#include "app/vision/shaded_marker.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {
constexpr int kGrid = 6;
// Each cell is read from a 4 × 4 grid of points over its central half only: blur smears its
// edges.
constexpr int kSamples = 4;
constexpr double kSampleFrom = 0.3125, kSampleStep = 0.125;
constexpr int kCellPoints = kSamples * kSamples;

// Bilinear interpolation of `gray` at (x, y), the picture's edge repeated beyond it.
double sampleAt(const cv::Mat& gray, double x, double y) {
  x = std::clamp(x, 0.0, double(gray.cols - 1));
  y = std::clamp(y, 0.0, double(gray.rows - 1));
  const int x0 = std::min(int(x), gray.cols - 2 < 0 ? 0 : gray.cols - 2);
  const int y0 = std::min(int(y), gray.rows - 2 < 0 ? 0 : gray.rows - 2);
  const int x1 = std::min(x0 + 1, gray.cols - 1), y1 = std::min(y0 + 1, gray.rows - 1);
  const double fx = x - x0, fy = y - y0;
  const uchar* r0 = gray.ptr<uchar>(y0);
  const uchar* r1 = gray.ptr<uchar>(y1);
  return (r0[x0] * (1 - fx) + r0[x1] * fx) * (1 - fy) + (r1[x0] * (1 - fx) + r1[x1] * fx) * fy;
}
}  // namespace

std::optional<ShadedRead> readShadedMarker(const cv::Mat& gray,
                                           const std::vector<cv::Point2f>& quad,
                                           const cv::aruco::Dictionary& dictionary,
                                           double noiseSigma, double minGap) {
  CV_Assert(quad.size() == 4 && dictionary.markerSize == kGrid - 2 && gray.type() == CV_8UC1);
  if (gray.empty()) return std::nullopt;
  // Cell coordinates (0..6 across the black square) to picture pixels.
  const cv::Point2f square[4] = {{0, 0}, {kGrid, 0}, {kGrid, kGrid}, {0, kGrid}};
  const cv::Matx33d h(cv::getPerspectiveTransform(square, quad.data()));
  double level[kGrid][kGrid];
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      double sum = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const double u = x + kSampleFrom + i * kSampleStep, v = y + kSampleFrom + j * kSampleStep;
          const double w = h(2, 0) * u + h(2, 1) * v + h(2, 2);
          if (std::abs(w) < 1e-9) return std::nullopt;
          sum += sampleAt(gray, (h(0, 0) * u + h(0, 1) * v + h(0, 2)) / w,
                          (h(1, 0) * u + h(1, 1) * v + h(1, 2)) / w);
        }
      level[y][x] = sum / kCellPoints;
    }

  // The lighting is a smooth surface a + b·x + c·y + d·x² + e·x·y + f·y² (cell coordinates,
  // centred), fitted by least squares to the cells known to be black: first the 20 border cells,
  // then again with the inner cells that read dark, so that a glare spot that peaks inside the
  // marker is followed there too. A plane cannot follow such a spot.
  bool black[kGrid][kGrid];
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      black[y][x] = x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1;
  cv::Vec6d surface;
  const auto lit = [&](int x, int y) {
    const double u = x - 2.5, v = y - 2.5;
    return surface[0] + surface[1] * u + surface[2] * v + surface[3] * u * u + surface[4] * u * v +
           surface[5] * v * v;
  };
  std::vector<double> rise(16), sorted;
  double gap = 0, threshold = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // Normal equations of the least-squares fit.
    cv::Matx66d ata = cv::Matx66d::zeros();
    cv::Vec6d atb = cv::Vec6d::all(0);
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x) {
        if (!black[y][x]) continue;
        const double u = x - 2.5, v = y - 2.5;
        const cv::Vec6d terms(1, u, v, u * u, u * v, v * v);
        ata += terms * terms.t();
        atb += terms * level[y][x];
      }
    if (!cv::solve(ata, atb, surface, cv::DECOMP_CHOLESKY)) return std::nullopt;
    for (int i = 0; i < 16; ++i) {
      const int x = 1 + i % 4, y = 1 + i / 4;
      rise[std::size_t(i)] = level[y][x] - lit(x, y);
    }
    sorted = rise;
    std::sort(sorted.begin(), sorted.end());
    gap = 0;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
      if (sorted[i + 1] - sorted[i] > gap) {
        gap = sorted[i + 1] - sorted[i];
        threshold = (sorted[i] + sorted[i + 1]) / 2;
      }
    }
    for (int i = 0; i < 16; ++i) black[1 + i / 4][1 + i % 4] = rise[std::size_t(i)] < threshold;
  }
  double borderWorst = 0;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      if (x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1)
        borderWorst = std::max(borderWorst, std::abs(level[y][x] - lit(x, y)));

  // A cell mean of 16 points: grain runs along lines, so count a quarter of them as free.
  const double cellSigma = noiseSigma / std::sqrt(kCellPoints / 4.0);
  if (gap < std::max(minGap, 4 * cellSigma)) return std::nullopt;
  // The dark cells must sit on the surface (they are black like the border), and so must the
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
