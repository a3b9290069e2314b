#include "app/vision/shaded_marker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace {
constexpr int kGrid = 6;
// Each cell is read from a 4 × 4 grid of points over its central half only: blur smears its
// edges.
constexpr int kSamples = 4;
constexpr double kSampleFrom = 0.3125, kSampleStep = 0.125;
constexpr int kCellPoints = kSamples * kSamples;
// A partly hidden marker is read only when this many of its 16 inner cells are seen: all of
// them. The matching below would fill hidden ones in, but a marker of another dictionary under
// an occluder can match one of ours in the cells in sight (a test frame showed it with 12).
constexpr int kMinKnownInner = 16;
// ... and only when every other marker differs from the seen cells in at least this many: two
// cells read wrong then never give another marker's id.
constexpr int kMinOtherDistance = 2;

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

// The 16 bits of a 4 × 4 cell pattern, row by row from the top left, as one number.
std::uint16_t codeOf(const cv::Mat& bits) {
  std::uint16_t code = 0;
  for (int i = 0; i < 16; ++i)
    if (bits.at<uchar>(i / 4, i % 4)) code = std::uint16_t(code | (1u << i));
  return code;
}

int bitCount(unsigned v) {
  int n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

// Reads the cells of `quad`; only the cells marked in `known` are looked at (the others lie
// under an occluder). With every cell known this is `readShadedMarker`.
std::optional<ShadedRead> readCells(const cv::Mat& gray, const std::vector<cv::Point2f>& quad,
                                    const cv::aruco::Dictionary& dictionary,
                                    const MarkerCodes* codes, double noiseSigma, double minGap,
                                    const bool (&known)[kGrid][kGrid], double seenDepth) {
  CV_Assert(quad.size() == 4 && dictionary.markerSize == kGrid - 2 && gray.type() == CV_8UC1);
  bool allKnown = true;
  int knownInner = 0;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      allKnown = allKnown && known[y][x];
      if (known[y][x] && x > 0 && y > 0 && x < kGrid - 1 && y < kGrid - 1) ++knownInner;
    }
  // With cells hidden the lighting is followed by a plane: fewer border cells are seen, and a
  // curved surface fitted to them would bend where no cell holds it.
  const int terms = allKnown ? 6 : 3;
  if (gray.empty()) return std::nullopt;
  // Cell coordinates (0..6 across the black square) to picture pixels.
  const cv::Point2f square[4] = {{0, 0}, {kGrid, 0}, {kGrid, kGrid}, {0, kGrid}};
  const cv::Matx33d h(cv::getPerspectiveTransform(square, quad.data()));
  // The mean of a cell's central samples; cells beyond the square (x or y outside 0..5) too.
  const auto cellLevel = [&](int x, int y) -> std::optional<double> {
    double sum = 0;
    for (int j = 0; j < kSamples; ++j)
      for (int i = 0; i < kSamples; ++i) {
        const double u = x + kSampleFrom + i * kSampleStep, v = y + kSampleFrom + j * kSampleStep;
        const double w = h(2, 0) * u + h(2, 1) * v + h(2, 2);
        if (std::abs(w) < 1e-9) return std::nullopt;
        sum += sampleAt(gray, (h(0, 0) * u + h(0, 1) * v + h(0, 2)) / w,
                        (h(1, 0) * u + h(1, 1) * v + h(1, 2)) / w);
      }
    return sum / kCellPoints;
  };
  double level[kGrid][kGrid];
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      level[y][x] = 0;
      if (!known[y][x]) continue;
      const std::optional<double> l = cellLevel(x, y);
      if (!l) return std::nullopt;
      level[y][x] = *l;
    }

  // The lighting is a smooth surface a + b·x + c·y + d·x² + e·x·y + f·y² (cell coordinates,
  // centred), fitted by least squares to the cells known to be black: first the 20 border cells,
  // then again with the inner cells that read dark, so that a glare spot that peaks inside the
  // marker is followed there too. A plane cannot follow such a spot.
  bool black[kGrid][kGrid];
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      black[y][x] = known[y][x] && (x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1);
  cv::Vec6d surface = cv::Vec6d::all(0);
  const auto lit = [&](double x, double y) {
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
        const cv::Vec6d t(1, u, v, u * u, u * v, v * v);
        ata += t * t.t();
        atb += t * level[y][x];
      }
    if (terms == 6) {
      if (!cv::solve(ata, atb, surface, cv::DECOMP_CHOLESKY)) return std::nullopt;
    } else {
      const cv::Matx33d a = ata.get_minor<3, 3>(0, 0);
      const cv::Vec3d b(atb[0], atb[1], atb[2]);
      cv::Vec3d plane;
      if (!cv::solve(a, b, plane, cv::DECOMP_CHOLESKY)) return std::nullopt;
      surface = cv::Vec6d(plane[0], plane[1], plane[2], 0, 0, 0);
    }
    sorted.clear();
    for (int i = 0; i < 16; ++i) {
      const int x = 1 + i % 4, y = 1 + i / 4;
      rise[std::size_t(i)] = known[y][x] ? level[y][x] - lit(x, y) : 0;
      if (known[y][x]) sorted.push_back(rise[std::size_t(i)]);
    }
    std::sort(sorted.begin(), sorted.end());
    gap = 0;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
      if (sorted[i + 1] - sorted[i] > gap) {
        gap = sorted[i + 1] - sorted[i];
        threshold = (sorted[i] + sorted[i + 1]) / 2;
      }
    }
    for (int i = 0; i < 16; ++i)
      black[1 + i / 4][1 + i % 4] = known[1 + i / 4][1 + i % 4] && rise[std::size_t(i)] < threshold;
  }
  double borderWorst = 0;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      if (known[y][x] && (x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1))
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
  if (!allKnown) {
    // The hidden cells are taken from the one dictionary marker whose every seen cell agrees, if
    // there is exactly one, and only when every other marker (in any rotation) is far enough
    // from the seen cells.
    if (!codes || knownInner < kMinKnownInner) return std::nullopt;
    // What hides the cells is an occluder: one flat surface, darker than the white cells, that
    // crosses the square's sides and covers the quiet zone beside it too. A square seen whole
    // (a marker of another dictionary, a picture detail) whose cells are taken for the first rows
    // of a larger one has its own cells, its light quiet zone or the picture beyond it there.
    // Checked on points from a quarter of a cell beyond the part in sight, across the square
    // and half a cell beside it.
    double lowest = 1e9, highest = -1e9;
    for (double v = seenDepth + 0.25; v < kGrid; v += 0.5)
      for (double u = -0.5; u <= kGrid + 0.5; u += 1) {
        double sum = 0;
        for (const double du : {-0.15, 0.15})
          for (const double dv : {-0.1, 0.1}) {
            const double x = u + du, y = v + dv;
            const double w = h(2, 0) * x + h(2, 1) * y + h(2, 2);
            if (std::abs(w) < 1e-9) return std::nullopt;
            sum += sampleAt(gray, (h(0, 0) * x + h(0, 1) * y + h(0, 2)) / w,
                            (h(1, 0) * x + h(1, 1) * y + h(1, 2)) / w);
          }
        // The lighting surface at this point (its cell coordinates are centred on 2.5).
        const double r = sum / 4 - lit(u - 0.5, v - 0.5);
        if (r >= threshold) return std::nullopt;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
      }
    if (highest < lowest || highest - lowest > gap / 2) return std::nullopt;
    std::uint16_t mask = 0;
    for (int i = 0; i < 16; ++i)
      if (known[1 + i / 4][1 + i % 4]) mask = std::uint16_t(mask | (1u << i));
    const std::uint16_t seen = std::uint16_t(codeOf(bits) & mask);
    int matches = 0, nearest = 16;
    std::uint16_t whole = 0;
    for (const std::array<std::uint16_t, 4>& rotations : *codes)
      for (const std::uint16_t code : rotations) {
        const int d = bitCount(unsigned((code & mask) ^ seen));
        if (d == 0) {
          ++matches;
          whole = code;
        } else {
          nearest = std::min(nearest, d);
        }
      }
    if (matches != 1 || nearest < kMinOtherDistance) return std::nullopt;
    for (int i = 0; i < 16; ++i) bits.at<uchar>(i / 4, i % 4) = (whole >> i) & 1u;
  }
  int id = -1, rotation = 0;
  if (!dictionary.identify(bits, id, rotation, 0)) return std::nullopt;
  ShadedRead read;
  read.id = id;
  read.gap = gap;
  // The quad turned so that its first corner is the marker's own first corner.
  for (std::size_t i = 0; i < 4; ++i) read.corners[i] = quad[(i + 4 - std::size_t(rotation)) % 4];
  return read;
}

}  // namespace

MarkerCodes markerCodes(const cv::aruco::Dictionary& dictionary) {
  CV_Assert(dictionary.markerSize == kGrid - 2);
  MarkerCodes codes;
  for (int id = 0; id < dictionary.bytesList.rows; ++id) {
    cv::Mat bits = cv::aruco::Dictionary::getBitsFromByteList(
        dictionary.bytesList.rowRange(id, id + 1), dictionary.markerSize);
    std::array<std::uint16_t, 4> rotations{};
    for (std::uint16_t& code : rotations) {
      code = codeOf(bits);
      cv::rotate(bits, bits, cv::ROTATE_90_CLOCKWISE);
    }
    codes.push_back(rotations);
  }
  return codes;
}

std::optional<ShadedRead> readShadedMarker(const cv::Mat& gray,
                                           const std::vector<cv::Point2f>& quad,
                                           const cv::aruco::Dictionary& dictionary,
                                           double noiseSigma, double minGap) {
  bool known[kGrid][kGrid];
  for (auto& row : known)
    for (bool& k : row) k = true;
  return readCells(gray, quad, dictionary, nullptr, noiseSigma, minGap, known, kGrid);
}

std::optional<ShadedRead> readPartlyHiddenMarker(const cv::Mat& gray,
                                                 const std::vector<cv::Point2f>& quad,
                                                 double seenDepth,
                                                 const cv::aruco::Dictionary& dictionary,
                                                 const MarkerCodes& codes, double noiseSigma,
                                                 double minGap) {
  // A row of cells counts as seen when its centre lies a third of a cell inside the part seen.
  const int seenRows = std::clamp(int(std::floor(seenDepth - 0.85)) + 1, 0, kGrid);
  const int hiddenRows = kGrid - seenRows;
  bool known[kGrid][kGrid];
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) known[y][x] = y < kGrid - hiddenRows;
  return readCells(gray, quad, dictionary, &codes, noiseSigma, minGap, known, seenDepth);
}
