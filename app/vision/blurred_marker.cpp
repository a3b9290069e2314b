#include "app/vision/blurred_marker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace {
constexpr int kGrid = 6;         // cells across the black square
constexpr int kCellPx = 5;       // samples per cell
constexpr double kMargin = 0.5;  // cells of quiet zone fitted round the square
constexpr double kPad = 1.0;     // cells beyond the fitted area that the blurs reach in from
constexpr int kFit = int((kGrid + 2 * kMargin) * kCellPx);            // 35 samples across
constexpr int kDraw = int((kGrid + 2 * (kMargin + kPad)) * kCellPx);  // 45
constexpr int kPadPx = int(kPad * kCellPx);
constexpr int kSupersample = 4;
constexpr int kTerms = 20;  // black level, two slopes, quiet zone, 16 cells
constexpr int kFirstCell = 4;
constexpr int kRing = 3;

// One blur the reading tries: the least-squares fit of the 20 terms, each blurred by it.
struct BlurModel {
  cv::Mat termsT;  // 20 × (35·35), CV_32F: each term's picture, one per row
  cv::Matx<double, kTerms, kTerms> gram;
  cv::Matx<double, kTerms, kTerms> inverse;
  double cellEnergy = 0;  // the smallest blurred cell's squared norm
};

// The cell coordinate of a sample's centre along one axis of the drawn pictures.
double drawnCell(double px, int samplesPerCell) {
  return -(kMargin + kPad) + (px + 0.5) / samplesPerCell;
}

// The region pictures before any blur: the quiet zone (all outside the square) and each inner
// cell, by area coverage of each sample.
std::array<cv::Mat, 17> regionPictures() {
  std::array<cv::Mat, 17> regions;
  const int fine = kDraw * kSupersample;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    cv::Mat big(fine, fine, CV_32F, cv::Scalar(0));
    for (int y = 0; y < fine; ++y)
      for (int x = 0; x < fine; ++x) {
        const double u = drawnCell(x, kCellPx * kSupersample);
        const double v = drawnCell(y, kCellPx * kSupersample);
        const bool outside = u < 0 || v < 0 || u >= kGrid || v >= kGrid;
        bool in = false;
        if (r == 0) {
          in = outside;
        } else if (!outside) {
          const int cell = int(r) - 1;
          in = int(std::floor(u)) == 1 + cell % 4 && int(std::floor(v)) == 1 + cell / 4;
        }
        big.at<float>(y, x) = in ? 1.0f : 0.0f;
      }
    cv::resize(big, regions[r], cv::Size(kDraw, kDraw), 0, 0, cv::INTER_AREA);
  }
  return regions;
}

// A motion blur of `length` cells at `angleDeg`, on a slight defocus of `sigma` cells.
cv::Mat blurKernel(double length, double angleDeg, double sigma) {
  const double lengthPx = length * kCellPx, sigmaPx = sigma * kCellPx;
  const int half = int(std::ceil(lengthPx / 2 + 3 * sigmaPx)) + 1;
  cv::Mat k(2 * half + 1, 2 * half + 1, CV_32F, cv::Scalar(0));
  const double a = angleDeg * CV_PI / 180, dx = std::cos(a), dy = std::sin(a);
  constexpr int kSteps = 64;
  for (int s = 0; s < kSteps; ++s) {
    const double t = lengthPx * ((s + 0.5) / kSteps - 0.5);
    const double x = half + t * dx, y = half + t * dy;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = float(x - x0), fy = float(y - y0);
    k.at<float>(y0, x0) += (1 - fx) * (1 - fy);
    k.at<float>(y0, x0 + 1) += fx * (1 - fy);
    k.at<float>(y0 + 1, x0) += (1 - fx) * fy;
    k.at<float>(y0 + 1, x0 + 1) += fx * fy;
  }
  cv::GaussianBlur(k, k, cv::Size(), sigmaPx);
  k /= cv::sum(k)[0];
  return k;
}

BlurModel makeModel(const std::array<cv::Mat, 17>& regions, const cv::Mat& kernel) {
  BlurModel m;
  constexpr int n = kFit * kFit;
  m.termsT.create(kTerms, n, CV_32F);
  const cv::Rect fitted(kPadPx, kPadPx, kFit, kFit);
  for (int y = 0; y < kFit; ++y)
    for (int x = 0; x < kFit; ++x) {
      const int i = y * kFit + x;
      m.termsT.at<float>(0, i) = 1;
      // Slopes in cells from the middle: a lighting that changes across the marker.
      m.termsT.at<float>(1, i) = float((x + 0.5) / kCellPx - kMargin - kGrid / 2.0);
      m.termsT.at<float>(2, i) = float((y + 0.5) / kCellPx - kMargin - kGrid / 2.0);
    }
  for (std::size_t r = 0; r < regions.size(); ++r) {
    cv::Mat blurred;
    cv::filter2D(regions[r], blurred, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    cv::Mat(blurred(fitted).clone().reshape(1, 1)).copyTo(m.termsT.row(kRing + int(r)));
  }
  cv::Mat gram = m.termsT * m.termsT.t();
  cv::Mat gram64;
  gram.convertTo(gram64, CV_64F);
  m.gram = cv::Matx<double, kTerms, kTerms>(gram64);
  m.inverse = m.gram.inv(cv::DECOMP_SVD);
  m.cellEnergy = std::numeric_limits<double>::max();
  for (int c = kFirstCell; c < kTerms; ++c) m.cellEnergy = std::min(m.cellEnergy, m.gram(c, c));
  return m;
}

// The blurs tried: lines of 0.5 to 1.7 cells in six directions, and three strengths of
// defocus; each on a slight defocus (the camera's optics and the picture's scaling).
const std::vector<BlurModel>& blurModels() {
  static const std::vector<BlurModel> models = [] {
    const std::array<cv::Mat, 17> regions = regionPictures();
    std::vector<BlurModel> all;
    for (const double sigma : {0.2, 0.35, 0.5})
      all.push_back(makeModel(regions, blurKernel(0, 0, sigma)));
    for (const double length : {0.5, 0.8, 1.1, 1.4, 1.7})
      for (int angle = 0; angle < 180; angle += 30)
        all.push_back(makeModel(regions, blurKernel(length, angle, 0.2)));
    return all;
  }();
  return models;
}

// The 16 cells of dictionary marker `id` in rotation `rotation`, a bit per cell (row-major, the
// first cell in bit 15) as the dictionary's byte list holds it.
std::uint16_t markerCells(const cv::aruco::Dictionary& dictionary, int id, int rotation) {
  const uchar* bytes = dictionary.bytesList.ptr<uchar>(id);
  return std::uint16_t((bytes[rotation] << 8) | bytes[4 + rotation]);
}

// The residual of the fit with the cells fixed to `cells` (one amplitude for all white cells),
// from the full fit's normal equations.
double fixedCellsResidual(const BlurModel& m, const cv::Vec<double, kTerms>& b, double yy,
                          std::uint16_t cells) {
  // Terms: black level, two slopes, quiet zone, and the sum of the white cells.
  cv::Matx<double, kTerms, 5> reduce = cv::Matx<double, kTerms, 5>::zeros();
  for (int t = 0; t < 4; ++t) reduce(t, t) = 1;
  for (int c = 0; c < 16; ++c)
    if (cells & (1u << (15 - c))) reduce(kFirstCell + c, 4) = 1;
  const cv::Matx<double, 5, 5> g = reduce.t() * m.gram * reduce;
  const cv::Vec<double, 5> rb = reduce.t() * b;
  cv::Vec<double, 5> fit;
  if (!cv::solve(g, rb, fit, cv::DECOMP_SVD)) return std::numeric_limits<double>::max();
  return yy - rb.dot(fit);
}

// A fit of the samples with one blur.
struct Fit {
  const BlurModel* model = nullptr;
  cv::Vec<double, kTerms> b, fit;  // the terms' products with the samples; their levels
  double residual = std::numeric_limits<double>::max();
  double yy = 0;  // the samples' squared norm
};

Fit fitWith(const cv::Mat& samples, const BlurModel& m) {
  Fit f;
  f.model = &m;
  f.yy = samples.dot(samples);
  const cv::Mat projected = m.termsT * samples;
  for (int t = 0; t < kTerms; ++t) f.b[t] = projected.at<float>(t);
  f.fit = m.inverse * f.b;
  f.residual = f.yy - f.b.dot(f.fit);
  return f;
}

Fit bestBlur(const cv::Mat& samples, const std::vector<BlurModel>& models) {
  Fit best;
  for (const BlurModel& m : models) {
    const Fit f = fitWith(samples, m);
    if (f.residual < best.residual) best = f;
  }
  return best;
}

// Where the black square's corners lie in the cells of the candidate's outline: the outline as
// found puts them at (0, 0), (6, 0), (6, 6), (0, 6).
using Outline = std::array<cv::Point2f, 4>;
const Outline kAsFound = {{{0, 0}, {kGrid, 0}, {kGrid, kGrid}, {0, kGrid}}};

// The sample grid to the picture, the black square at `outline`.
cv::Matx33d samplesToPicture(const cv::Matx33d& cellsToPicture, const Outline& outline) {
  const double first = -kMargin + 0.5 / kCellPx;
  const cv::Matx33d samplesToCells(1.0 / kCellPx, 0, first, 0, 1.0 / kCellPx, first, 0, 0, 1);
  const cv::Matx33d adjust(cv::getPerspectiveTransform(kAsFound.data(), outline.data()));
  return cellsToPicture * adjust * samplesToCells;
}

cv::Mat samplesOf(const cv::Mat& gray, const cv::Matx33d& cellsToPicture, const Outline& outline) {
  cv::Mat patch, samples;
  cv::warpPerspective(gray, patch, cv::Mat(samplesToPicture(cellsToPicture, outline)),
                      cv::Size(kFit, kFit), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                      cv::BORDER_REPLICATE);
  patch.reshape(1, kFit * kFit).convertTo(samples, CV_32F);
  return samples;
}

// The marker that `fit` shows at `outline`, if it is unmistakable.
std::optional<ShadedRead> acceptFit(const Fit& fit, const cv::Matx33d& cellsToPicture,
                                    const Outline& outline, const cv::aruco::Dictionary& dictionary,
                                    double noiseSigma, double minGap) {
  const BlurModel* best = fit.model;
  const cv::Vec<double, kTerms>& bestB = fit.b;
  const cv::Vec<double, kTerms>& bestFit = fit.fit;
  const double bestResidual = fit.residual;
  const double yy = fit.yy;

  // Split the cells' own levels (above the border's black) at their widest gap.
  std::array<double, 16> level{}, sorted{};
  for (int c = 0; c < 16; ++c) level[std::size_t(c)] = bestFit[kFirstCell + c];
  sorted = level;
  std::sort(sorted.begin(), sorted.end());
  double gap = 0, threshold = 0;
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
    if (sorted[i + 1] - sorted[i] > gap) {
      gap = sorted[i + 1] - sorted[i];
      threshold = (sorted[i] + sorted[i + 1]) / 2;
    }
  // A cell's fitted level carries the samples' grain; neighbouring samples share it (the grain
  // runs along lines and a cell of the picture spans only a few pixels), so count it twice.
  double cellSigma = 0;
  for (int c = kFirstCell; c < kTerms; ++c)
    cellSigma = std::max(cellSigma, 2 * noiseSigma * std::sqrt(best->inverse(c, c)));
  if (gap < std::max(minGap, 4 * cellSigma)) return std::nullopt;
  // The dark cells are black like the border; all cells dark or all light is no marker.
  if (sorted.front() < -gap / 3 || threshold < gap / 3) return std::nullopt;
  double white = 0;
  int whites = 0;
  for (const double l : sorted) {
    if (l < threshold && std::abs(l) > gap / 3) return std::nullopt;
    if (l > threshold) {
      white += l;
      ++whites;
    }
  }
  white /= whites;
  // The quiet zone round the square is light.
  if (bestFit[kRing] < 0.5 * white) return std::nullopt;
  // What the fit leaves must be little more than grain.
  const double rms = std::sqrt(std::max(0.0, bestResidual) / (kFit * kFit));
  if (rms > 0.2 * white + 1.2 * noiseSigma) return std::nullopt;

  std::uint16_t cells = 0;
  cv::Mat bits(kGrid - 2, kGrid - 2, CV_8UC1);
  for (int c = 0; c < 16; ++c) {
    const bool light = level[std::size_t(c)] > threshold;
    bits.at<uchar>(c / 4, c % 4) = light;
    if (light) cells = std::uint16_t(cells | (1u << (15 - c)));
  }
  int id = -1, rotation = 0;
  if (!dictionary.identify(bits, id, rotation, 0)) return std::nullopt;

  // The marker read must fit clearly better than every other marker in every rotation: by at
  // least half of what one white cell more or less would cost.
  const double own = fixedCellsResidual(*best, bestB, yy, cells);
  double other = std::numeric_limits<double>::max();
  for (int i = 0; i < dictionary.bytesList.rows; ++i)
    for (int r = 0; r < 4; ++r) {
      const std::uint16_t pattern = markerCells(dictionary, i, r);
      if (pattern != cells) other = std::min(other, fixedCellsResidual(*best, bestB, yy, pattern));
    }
  if (other - own < 0.5 * white * white * best->cellEnergy) return std::nullopt;

  // The refined outline's corners, turned so that the first is the marker's own first corner.
  const std::vector<cv::Point2f> inCells(outline.begin(), outline.end());
  std::vector<cv::Point2f> refined;
  cv::perspectiveTransform(inCells, refined, cv::Mat(cellsToPicture));
  ShadedRead read;
  read.id = id;
  for (std::size_t i = 0; i < 4; ++i)
    read.corners[i] = refined[(i + 4 - std::size_t(rotation)) % 4];
  return read;
}

}  // namespace

std::optional<ShadedRead> readBlurredMarker(const cv::Mat& gray,
                                            const std::vector<cv::Point2f>& quad,
                                            const cv::aruco::Dictionary& dictionary,
                                            double noiseSigma, double minGap) {
  CV_Assert(quad.size() == 4 && dictionary.markerSize == kGrid - 2 && gray.type() == CV_8UC1);
  if (gray.empty()) return std::nullopt;
  const cv::Point2f square[4] = {{0, 0}, {kGrid, 0}, {kGrid, kGrid}, {0, kGrid}};
  const cv::Matx33d cellsToPicture(cv::getPerspectiveTransform(square, quad.data()));
  const std::vector<BlurModel>& models = blurModels();

  // The best-fitting blur at the outline as found.
  Outline outline = kAsFound;
  Fit fit = bestBlur(samplesOf(gray, cellsToPicture, outline), models);
  if (!fit.model) return std::nullopt;
  // A square without light cells or without a light surround is no marker: not worth refining.
  double lightest = -std::numeric_limits<double>::max();
  for (int c = kFirstCell; c < kTerms; ++c) lightest = std::max(lightest, fit.fit[c]);
  if (lightest < minGap || fit.fit[kRing] < minGap) return std::nullopt;
  if (std::optional<ShadedRead> read =
          acceptFit(fit, cellsToPicture, outline, dictionary, noiseSigma, minGap))
    return read;
  // The outline of a blurred marker comes from a threshold of a smaller picture: it lies off the
  // black square by up to a cell and cuts its corners. Move it while the fit improves, in ever
  // smaller steps: first the whole outline (shifted, stretched along its sides), then each corner.
  const auto improve = [&](const auto& move, int moves, std::initializer_list<float> steps) {
    for (const float step : steps)
      for (int round = 0; round < 4; ++round) {
        bool improved = false;
        for (int k = 0; k < moves; ++k)
          for (const float sign : {-1.0f, 1.0f}) {
            const Outline tried = move(outline, k, sign * step);
            const Fit f = fitWith(samplesOf(gray, cellsToPicture, tried), *fit.model);
            if (f.residual < fit.residual) {
              fit = f;
              outline = tried;
              improved = true;
            }
          }
        if (!improved) break;
      }
  };
  const auto whole = [](Outline o, int k, float d) {
    const float mid = kGrid / 2.0f;
    for (cv::Point2f& p : o) {
      if (k == 0) p.x += d;
      if (k == 1) p.y += d;
      if (k == 2) p.x = mid + (p.x - mid) * (1 + d / kGrid);
      if (k == 3) p.y = mid + (p.y - mid) * (1 + d / kGrid);
    }
    return o;
  };
  const auto corner = [](Outline o, int k, float d) {
    (k % 2 ? o[std::size_t(k / 2)].y : o[std::size_t(k / 2)].x) += d;
    return o;
  };
  improve(whole, 4, {0.3f, 0.15f, 0.07f});
  fit = bestBlur(samplesOf(gray, cellsToPicture, outline), models);
  if (std::optional<ShadedRead> read =
          acceptFit(fit, cellsToPicture, outline, dictionary, noiseSigma, minGap))
    return read;
  // Moving each corner costs the most: only for a square whose cells already split into dark and
  // light (most candidates in a busy picture are no marker at all).
  std::array<double, 16> levels{};
  for (int c = 0; c < 16; ++c) levels[std::size_t(c)] = fit.fit[kFirstCell + c];
  std::sort(levels.begin(), levels.end());
  double gap = 0;
  for (std::size_t i = 0; i + 1 < levels.size(); ++i)
    gap = std::max(gap, levels[i + 1] - levels[i]);
  if (gap < minGap / 2) return std::nullopt;
  improve(corner, 8, {0.2f, 0.1f});
  return acceptFit(bestBlur(samplesOf(gray, cellsToPicture, outline), models), cellsToPicture,
                   outline, dictionary, noiseSigma, minGap);
}
