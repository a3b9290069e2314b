#include "camhive/plugin/virtual/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "camhive/plugin/virtual/seeded_random.h"

namespace camhive {

namespace {

constexpr int kSpareRows = 64;

// Rotates `p` about `centre` by `degrees` (the camera's roll turns the world the other way).
cv::Point2d rotate(cv::Point2d p, cv::Point2d centre, double degrees) {
  const double r = -degrees * std::numbers::pi / 180.0;
  const cv::Point2d d = p - centre;
  return centre +
         cv::Point2d(d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r));
}

// Screen position of a point x, y metres off the flight line at `distance` metres.
cv::Point2d project(double x, double y, double distance, const CameraView& view, int width,
                    int height) {
  const double h = height;
  const cv::Point2d centre(width / 2.0, h / 2.0);
  const cv::Point2d p(
      centre.x + SceneRenderer::focal * h * x / distance + view.pan * width,
      centre.y + SceneRenderer::pitch * h + SceneRenderer::focal * h * y / distance);
  return rotate(p, centre, view.rollDeg);
}

cv::Point toPixel(cv::Point2d p) {
  const auto clampCoord = [](double v) { return int(std::clamp(v, -1e6, 1e6)); };
  return {clampCoord(std::round(p.x)), clampCoord(std::round(p.y))};
}

// Fills `rows` × `cols` BGRA grain in [0, range) with B = G = R, from `random`. Each value spans
// `run` pixels of its line, as the grain of an analog link smears along the scan line.
cv::Mat grain(int rows, int cols, int range, int run, SeededRandom random) {
  cv::Mat m(rows, cols, CV_8UC4);
  for (int y = 0; y < rows; ++y) {
    auto* row = m.ptr<cv::Vec4b>(y);
    std::uint64_t bits = 0;
    for (int x = 0, k = 0; x < cols; x += run, ++k) {
      if (k % 8 == 0) bits = random.next();
      const auto v = std::uint8_t(((bits >> (8 * (k % 8))) & 0xFF) * unsigned(range) / 256);
      for (int i = x; i < std::min(cols, x + run); ++i) row[i] = cv::Vec4b(v, v, v, 0);
    }
  }
  return m;
}

}  // namespace

SceneRenderer::SceneRenderer(std::uint64_t seed, std::shared_ptr<const MarkerAtlas> atlas,
                             const SyntheticOptions& options)
    : seed_(seed), atlas_(std::move(atlas)), options_(options) {
  SeededRandom random = SeededRandom::derive(seed_, 0x5CE7E);
  groundColour_ =
      cv::Scalar(random.uniform(40, 70), random.uniform(110, 150), random.uniform(60, 90), 255);
}

SceneRenderer::MarkerPlacement SceneRenderer::placeMarker(const CameraView& view, int width,
                                                          int height) {
  const double d = std::max(view.distance, 0.05);
  return {project(view.leg.gateX, view.leg.gateY - markerAbove, d, view, width, height),
          focal * height * markerSide / d};
}

void SceneRenderer::prepare(int width, int height) {
  if (frame_.cols == width && frame_.rows == height) return;
  frame_.create(height, width, CV_8UC4);
  sky_.create(height, width, CV_8UC4);
  for (int y = 0; y < height; ++y) {
    // Deep blue overhead to a pale haze at the horizon.
    const double t = double(y) / height;
    sky_.row(y).setTo(cv::Scalar(235 - 40 * (1 - t), 190 - 60 * (1 - t), 150 - 90 * (1 - t), 255));
  }
  noise_ = options_.analogNoise
               ? grain(height + kSpareRows, width, 10, 4, SeededRandom(seed_ ^ 0xA1))
               : cv::Mat();
  static_.release();
}

BgraImage SceneRenderer::render(const CameraView& view, std::int64_t frame, int width, int height) {
  prepare(width, height);
  if (view.leg.noSignal) {
    drawStatic(frame);
  } else {
    sky_.copyTo(frame_);
    drawGround(view);
    if (view.gateAhead && atlas_->gateCount() > 0) {
      drawGate(view);
      drawMarker(view);
    }
    if (options_.analogNoise) addNoise(frame);
  }
  return {frame_.data, frame_.cols, frame_.rows, int(frame_.step)};
}

void SceneRenderer::drawGround(const CameraView& view) {
  const double w = frame_.cols, h = frame_.rows;
  const cv::Point2d centre(w / 2, h / 2);
  const cv::Point2d horizon = rotate({w / 2, h / 2 + pitch * h}, centre, view.rollDeg);
  const double r = -view.rollDeg * std::numbers::pi / 180.0;
  const cv::Point2d along(std::cos(r), std::sin(r)), down(-std::sin(r), std::cos(r));
  const double far = 2 * (w + h);
  const cv::Point ground[4] = {toPixel(horizon - along * far), toPixel(horizon + along * far),
                               toPixel(horizon + along * far + down * far),
                               toPixel(horizon - along * far + down * far)};
  cv::fillConvexPoly(frame_, ground, 4, groundColour_);
}

void SceneRenderer::drawGate(const CameraView& view) {
  static const cv::Scalar kColours[] = {{0, 140, 255, 255},  {200, 60, 230, 255},
                                        {40, 200, 255, 255}, {255, 120, 40, 255},
                                        {60, 60, 240, 255},  {200, 200, 40, 255}};
  const cv::Scalar colour = kColours[view.leg.gateIndex % 6];
  const double d = view.distance;
  const double in = openingSide / 2, out = in + barWidth;
  const auto at = [&](double x, double y) {
    return toPixel(
        project(view.leg.gateX + x, view.leg.gateY + y, d, view, frame_.cols, frame_.rows));
  };
  // Four bars: top, bottom, left, right, each between the outer and the inner square.
  const cv::Point bars[4][4] = {{at(-out, -out), at(out, -out), at(in, -in), at(-in, -in)},
                                {at(-in, in), at(in, in), at(out, out), at(-out, out)},
                                {at(-out, -out), at(-in, -in), at(-in, in), at(-out, out)},
                                {at(in, -in), at(out, -out), at(out, out), at(in, in)}};
  for (const auto& bar : bars) cv::fillConvexPoly(frame_, bar, 4, colour);
}

void SceneRenderer::drawMarker(const CameraView& view) {
  const cv::Mat& patch = atlas_->patch(view.leg.gateIndex);
  const MarkerPlacement place = placeMarker(view, frame_.cols, frame_.rows);
  const double scale = place.side / (MarkerAtlas::markerCells * MarkerAtlas::cellPixels);
  const double r = -view.rollDeg * std::numbers::pi / 180.0;
  const double c = std::cos(r) * scale, s = std::sin(r) * scale;
  const double half = patch.cols / 2.0;
  const double extent = half * (std::abs(c) + std::abs(s)) + 2;
  const cv::Rect box(int(std::floor(place.centre.x - extent)),
                     int(std::floor(place.centre.y - extent)), int(2 * extent) + 2,
                     int(2 * extent) + 2);
  const cv::Rect roi = box & cv::Rect(0, 0, frame_.cols, frame_.rows);
  if (roi.empty()) return;
  // Patch coordinates to ROI coordinates: rotate and scale about the patch centre.
  const cv::Point2d origin = place.centre - cv::Point2d(roi.x, roi.y);
  const cv::Matx23d toRoi(c, -s, origin.x - (c * half - s * half),  //
                          s, c, origin.y - (s * half + c * half));
  cv::Mat target = frame_(roi);
  cv::warpAffine(patch, target, cv::Mat(toRoi), roi.size(), cv::INTER_LINEAR,
                 cv::BORDER_TRANSPARENT);

  if (options_.motionBlur) {
    // The faster the marker grows, the more it smears; never more than a third of a cell, so a
    // blurred marker still reads.
    const CameraView next{view.leg, true,
                          view.distance - (FlightPlan::startDistance - FlightPlan::passDistance) /
                                              view.leg.approachFrames,
                          view.rollDeg, view.pan};
    const double growth = placeMarker(next, frame_.cols, frame_.rows).side - place.side;
    const double cell = place.side / MarkerAtlas::markerCells;
    const int kernel = int(std::min(growth * 0.5, cell / 3));
    if (kernel >= 2) cv::blur(target, target, cv::Size(kernel, kernel));
  }
}

void SceneRenderer::addNoise(std::int64_t frame) {
  SeededRandom random = SeededRandom::derive(seed_ ^ 0x9015E, std::uint64_t(frame));
  const int rows = frame_.rows, cols = frame_.cols;
  const int up = int(random.next() % kSpareRows), down = int(random.next() % kSpareRows);
  // Adding one grain window and subtracting another keeps the mean brightness.
  cv::add(frame_, noise_(cv::Rect(0, up, cols, rows)), frame_);
  cv::subtract(frame_, noise_(cv::Rect(0, down, cols, rows)), frame_);
  // A few bright streaks, as interference puts on an analog link.
  const int streaks = int(random.next() % 4);
  for (int i = 0; i < streaks; ++i) {
    const int y = int(random.next() % std::uint64_t(rows));
    const int x = int(random.next() % std::uint64_t(cols));
    cv::Mat line = frame_(cv::Rect(x, y, std::min(cols - x, cols / 3), 1));
    cv::add(line, cv::Scalar(70, 70, 70, 0), line);
  }
}

void SceneRenderer::drawStatic(std::int64_t frame) {
  if (static_.empty())
    static_ = grain(frame_.rows + kSpareRows, frame_.cols, 256, 1, SeededRandom(seed_ ^ 0x57A71C));
  SeededRandom random = SeededRandom::derive(seed_ ^ 0x57A71C, std::uint64_t(frame));
  const int offset = int(random.next() % kSpareRows);
  static_(cv::Rect(0, offset, frame_.cols, frame_.rows)).copyTo(frame_);
}

}  // namespace camhive
