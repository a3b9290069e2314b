/*
 * Turns a CameraView into a BGRA frame and, from the same geometry, a measurement of how much of
 * the marker can be seen. The render method sizes the cached layers, paints static, black or the
 * scene from back to front, and then applies noise, field tearing and JPEG in that order. Drawing
 * and measuring share one projection, so they agree on where the board lies. The per-frame
 * disturbances are seeded from the camera seed and the frame number, so they do not depend on
 * which frames were rendered before.
 */
#include "camhive/plugin/virtual/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "camhive/plugin/virtual/seeded_random.h"

namespace camhive {

namespace {

// Grain sheets are this much taller than the frame. A window starting at row 0 to 63 therefore
// always fits, and moving it gives fresh-looking noise without generating a new sheet per frame.
constexpr int kSpareRows = 64;

// Rotates `p` about `centre` by `degrees` (the camera's roll turns the world the other way).
cv::Point2d rotate(cv::Point2d p, cv::Point2d centre, double degrees) {
  // Image y points down, so the minus sign turns points anticlockwise on screen: at 90 degrees a
  // point right of the centre ends up straight above it.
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
  // Both axes scale with the height, which keeps pixels square at any aspect ratio. Pan and pitch
  // are added before the roll, so they tilt with the picture. The distance must not be zero.
  const cv::Point2d p(
      centre.x + SceneRenderer::focal * h * x / distance + view.pan * width,
      centre.y + SceneRenderer::pitch * h + SceneRenderer::focal * h * y / distance);
  return rotate(p, centre, view.rollDeg);
}

cv::Point toPixel(cv::Point2d p) {
  // Points close to the camera can project very far out; clamping first keeps the conversion to
  // int in range.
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
      // One 64-bit draw supplies eight grain values, a byte each.
      if (k % 8 == 0) bits = random.next();
      // Scales a byte to 0..range-1: with range 10, 255 gives 2550 / 256 = 9, and range 256 leaves
      // the byte as it is.
      const auto v = std::uint8_t(((bits >> (8 * (k % 8))) & 0xFF) * unsigned(range) / 256);
      for (int i = x; i < std::min(cols, x + run); ++i) row[i] = cv::Vec4b(v, v, v, 0);
    }
  }
  return m;
}

// The part of the marker square (marker-centred metres, half side `m`) that an occluder covering
// `share` of the side from `edge` leaves, or with `outer` the occluder itself, reaching well past
// the board as a pole or a flag does.
std::array<double, 4> occlusionBox(double m, double share, int edge, bool outer) {
  // The covered strip starts at the top edge, -m: a share of 0.25 puts the cut at -0.5 m, a
  // quarter of the side down.
  const double reach = 2.5 * m, cut = -m + 2 * m * share;
  std::array<double, 4> box = outer ? std::array<double, 4>{-reach, -reach, reach, cut}
                                    : std::array<double, 4>{-m, cut, m, m};
  // The box is written for the top edge; turn it to the edge that is covered.
  for (int i = 0; i < edge; ++i) box = {-box[3], box[0], -box[1], box[2]};
  // Each turn moved the covered side one edge clockwise. With the cut at -0.5 m, one turn makes
  // the occluder start at x = 0.5 m and reach out to the right.
  return box;
}

// Moves `row` (BGRA) by `shift` pixels; what slides in is black, as a line without sync.
void shiftRow(cv::Mat row, int shift) {
  // `row` is a header on the frame's own pixels, so changes here land in the frame.
  const int cols = row.cols;
  if (shift == 0 || std::abs(shift) >= cols) return;
  auto* data = row.ptr<cv::Vec4b>(0);
  const int n = cols - std::abs(shift);
  if (shift > 0) {
    // Source and target overlap, hence memmove; the gap may be filled only after the pixels have
    // moved out of it.
    std::memmove(static_cast<void*>(data + shift), data, std::size_t(n) * sizeof(cv::Vec4b));
    std::fill(data, data + shift, cv::Vec4b(0, 0, 0, 255));
  } else {
    // `shift` is negative here, so `data - shift` points to the right, at the first pixel that
    // stays.
    std::memmove(static_cast<void*>(data), data - shift, std::size_t(n) * sizeof(cv::Vec4b));
    std::fill(data + n, data + cols, cv::Vec4b(0, 0, 0, 255));
  }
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
                                                          int height) const {
  // The floor avoids a division by zero and an endlessly growing marker. The side is that of a
  // board seen face on; yaw is left to boardPoint.
  const double d = std::max(view.distance, 0.05);
  return {project(view.leg.gateX, view.leg.gateY - markerAbove, d, view, width, height),
          focal * height * markerMetres() / d};
}

cv::Point2d SceneRenderer::boardPoint(const CameraView& view, double u, double v) const {
  const double yaw = view.leg.yawDeg * std::numbers::pi / 180.0;
  // The board swings about its vertical centre line, so a positive yaw moves its right half away.
  // At 30 degrees, u = 0.2 m lies 0.1 m further off and 0.173 m to the side. The projection uses
  // the size of frame_, so prepare must have run.
  const double d = std::max(view.distance + u * std::sin(yaw), 0.05);
  return project(view.leg.gateX + u * std::cos(yaw), view.leg.gateY - markerAbove + v, d, view,
                 frame_.cols, frame_.rows);
}

SceneRenderer::Quad SceneRenderer::boardQuad(const CameraView& view, double u0, double v0,
                                             double u1, double v1) const {
  const auto at = [&](double u, double v) {
    const cv::Point2d p = boardPoint(view, u, v);
    return cv::Point2f(float(std::clamp(p.x, -1e5, 1e5)), float(std::clamp(p.y, -1e5, 1e5)));
  };
  // Corners run clockwise from the top left; drawTurnedPatch pairs them with the patch corners in
  // this order.
  return {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
}

void SceneRenderer::prepare(int width, int height) {
  // The sky and grain layers depend only on the size and fixed options, so they are rebuilt only
  // when the size changes.
  if (frame_.cols == width && frame_.rows == height) return;
  frame_.create(height, width, CV_8UC4);
  sky_.create(height, width, CV_8UC4);
  for (int y = 0; y < height; ++y) {
    // Deep blue overhead to a pale haze at the horizon.
    const double t = double(y) / height;
    // In BGR order the top row is (195, 130, 60), and the rows approach (235, 190, 150) at the
    // bottom.
    sky_.row(y).setTo(cv::Scalar(235 - 40 * (1 - t), 190 - 60 * (1 - t), 150 - 90 * (1 - t), 255));
  }
  // Strength 1 gives grain of 0 to 9. The lower bound of 1 yields all-zero grain, so strength 0
  // adds nothing.
  const int range = int(std::clamp(10 * options_.noiseStrength, 1.0, 255.0));
  noise_ = options_.analogNoise
               ? grain(height + kSpareRows, width, range, 4, SeededRandom(seed_ ^ 0xA1))
               : cv::Mat();
  // The old static has the wrong size now; drawStatic builds a new sheet when it next needs one.
  static_.release();
}

BgraImage SceneRenderer::render(const CameraView& view, std::int64_t frame, int width, int height) {
  prepare(width, height);
  // A burst shows static even on a leg whose lost link is black. Static fills the whole frame, so
  // neither the scene nor the analog noise is added to it.
  if ((view.leg.noSignal && !view.leg.blackSignal) || view.staticBurst) {
    drawStatic(frame);
  } else {
    if (view.leg.noSignal) {
      frame_.setTo(cv::Scalar(0, 0, 0, 255));
    } else {
      sky_.copyTo(frame_);
      drawGround(view);
      if (view.gateAhead && atlas_->gateCount() > 0) {
        // Later shapes cover earlier ones, so the order runs from the far gate to the occluder in
        // front of the marker.
        if (view.nextGate >= 0) drawNextGate(view);
        drawGate(view);
        drawMarker(view);
        drawOccluder(view);
      }
    }
    if (options_.analogNoise) addNoise(frame);
  }
  // Computed from the view and the frame size, not from pixels, so noise, tearing and compression
  // do not alter it.
  truth_ = measureMarker(view);
  if (options_.interlaceTearing) tearFields(frame);
  // Quality 0 or below skips the codec. The result can be ignored because a failed round trip
  // leaves the picture as it was.
  if (options_.jpegQuality > 0) jpeg_.apply(frame_, options_.jpegQuality);
  // The image points into frame_, so its pixels hold only until the next render or the end of this
  // renderer.
  return {frame_.data, frame_.cols, frame_.rows, int(frame_.step)};
}

void SceneRenderer::drawGround(const CameraView& view) {
  const double w = frame_.cols, h = frame_.rows;
  const cv::Point2d centre(w / 2, h / 2);
  // This is where project puts points on the flight line as their distance grows without limit, so
  // distant gates shrink towards the horizon.
  const cv::Point2d horizon = rotate({w / 2, h / 2 + pitch * h}, centre, view.rollDeg);
  const double r = -view.rollDeg * std::numbers::pi / 180.0;
  const cv::Point2d along(std::cos(r), std::sin(r)), down(-std::sin(r), std::cos(r));
  // Longer than the frame's diagonal, so the ground reaches past the picture at any roll: 640 by
  // 480 gives 2240 against a diagonal of 800.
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
  // Colours repeat after six gates, so gate 6 looks like gate 0.
  const cv::Scalar colour = kColours[view.leg.gateIndex % 6];
  const double d = view.distance;
  // The frame is a ring, which fillConvexPoly cannot fill in one go, so it is split into four
  // convex trapezoids that meet at the corners. All use one distance: the gate stays face on even
  // when its marker board is turned.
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

void SceneRenderer::drawNextGate(const CameraView& view) {
  // The next gate as a leg of its own, further away, face on and uncovered; the current gate is
  // drawn over it.
  CameraView behind = view;
  // A fresh leg drops the current gate's yaw, while the camera's roll and pan stay in the view and
  // apply to both gates.
  behind.leg = FlightLeg{};
  behind.leg.gateIndex = view.nextGate;
  behind.leg.gateX = view.nextX;
  behind.leg.gateY = view.nextY;
  behind.leg.startDistance = view.leg.startDistance + view.leg.nextGap;
  behind.leg.approachFrames = view.leg.approachFrames;
  behind.distance = view.nextDistance;
  behind.nextGate = -1;
  // MarkerAtlas::patch wraps its index, so a gate past the atlas would otherwise show another
  // gate's marker.
  if (behind.leg.gateIndex >= atlas_->gateCount()) return;
  drawGate(behind);
  drawMarker(behind);
}

void SceneRenderer::drawMarker(const CameraView& view) {
  const cv::Mat& patch = atlas_->patch(view.leg.gateIndex);
  // A face-on board needs only rotation and scale; a turned one needs perspective. Both return the
  // clipped rectangle they drew in, which bounds the blur.
  const cv::Rect roi =
      view.leg.yawDeg != 0 ? drawTurnedPatch(view, patch) : drawFacingPatch(view, patch);
  if (roi.empty() || !options_.motionBlur) return;
  // The faster the marker grows, the more it smears; never more than a third of a cell, so a
  // blurred marker still reads.
  const MarkerPlacement place = placeMarker(view, frame_.cols, frame_.rows);
  // The same view one frame later; the difference in marker side is the growth in pixels per
  // frame.
  CameraView next = view;
  next.distance -=
      (view.leg.startDistance - FlightPlan::passDistance) / std::max(1, view.leg.approachFrames);
  const double growth = placeMarker(next, frame_.cols, frame_.rows).side - place.side;
  const double cell = place.side / MarkerAtlas::markerCells;
  // With a side of 120 the cell is 20 and the cap 6, so a growth of 10 gives a kernel of 5.
  // Kernels below 2 would change nothing and are skipped.
  const int kernel = int(std::min(growth * 0.5, cell / 3));
  cv::Mat target = frame_(roi);
  if (kernel >= 2) cv::blur(target, target, cv::Size(kernel, kernel));
}

cv::Rect SceneRenderer::drawFacingPatch(const CameraView& view, const cv::Mat& patch) {
  const MarkerPlacement place = placeMarker(view, frame_.cols, frame_.rows);
  // Frame pixels per patch pixel, measured on the marker's 96 pixels without the margin: a side of
  // 48 gives 0.5, and the whole 128-pixel patch covers 64.
  const double scale = place.side / (MarkerAtlas::markerCells * MarkerAtlas::cellPixels);
  const double r = -view.rollDeg * std::numbers::pi / 180.0;
  const double c = std::cos(r) * scale, s = std::sin(r) * scale;
  const double half = patch.cols / 2.0;
  // Half the bounding box of the rotated patch, plus two pixels of slack for rounding and
  // interpolation.
  const double extent = half * (std::abs(c) + std::abs(s)) + 2;
  const cv::Rect box(int(std::floor(place.centre.x - extent)),
                     int(std::floor(place.centre.y - extent)), int(2 * extent) + 2,
                     int(2 * extent) + 2);
  const cv::Rect roi = box & cv::Rect(0, 0, frame_.cols, frame_.rows);
  if (roi.empty()) return roi;
  // Patch coordinates to ROI coordinates: rotate and scale about the patch centre.
  const cv::Point2d origin = place.centre - cv::Point2d(roi.x, roi.y);
  // The translation sends the patch centre (half, half) exactly to `origin`, so the marker turns
  // about its own middle.
  const cv::Matx23d toRoi(c, -s, origin.x - (c * half - s * half),  //
                          s, c, origin.y - (s * half + c * half));
  cv::Mat target = frame_(roi);
  // The target already has the ROI's size and type, so the warp writes into the frame; the
  // transparent border keeps the scenery around the tilted patch.
  cv::warpAffine(patch, target, cv::Mat(toRoi), roi.size(), cv::INTER_LINEAR,
                 cv::BORDER_TRANSPARENT);
  return roi;
}

cv::Rect SceneRenderer::drawTurnedPatch(const CameraView& view, const cv::Mat& patch) {
  // Half the board including its white margin: a 0.6 m marker gives a 0.8 m board and 0.4 here.
  const double half = markerMetres() * MarkerAtlas::patchCells / MarkerAtlas::markerCells / 2;
  const Quad quad = boardQuad(view, -half, -half, half, half);
  const cv::Rect roi = cv::boundingRect(std::vector<cv::Point2f>(quad.begin(), quad.end())) &
                       cv::Rect(0, 0, frame_.cols, frame_.rows);
  if (roi.empty()) return roi;
  const float side = float(patch.cols);
  const cv::Point2f from[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  cv::Point2f to[4];
  for (int i = 0; i < 4; ++i)
    to[i] = quad[std::size_t(i)] - cv::Point2f(float(roi.x), float(roi.y));
  cv::Mat target = frame_(roi);
  cv::warpPerspective(patch, target, cv::getPerspectiveTransform(from, to), roi.size(),
                      cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  return roi;
}

void SceneRenderer::drawOccluder(const CameraView& view) {
  if (view.leg.occluded <= 0) return;
  // Built in board coordinates, so the occluder turns with the board and covers the intended share
  // at any yaw.
  const auto b = occlusionBox(markerMetres() / 2, view.leg.occluded, view.leg.occludedEdge, true);
  const Quad quad = boardQuad(view, b[0], b[1], b[2], b[3]);
  cv::Point points[4];
  for (int i = 0; i < 4; ++i)
    points[i] = cv::Point(int(std::lround(quad[std::size_t(i)].x * 16)),
                          int(std::lround(quad[std::size_t(i)].y * 16)));
  // The last argument says the points carry 4 fractional bits, hence the factor 16 above: 100.5 is
  // passed as 1608. This lets the edge move smoothly between frames.
  cv::fillConvexPoly(frame_, points, 4, cv::Scalar(58, 52, 70, 255), cv::LINE_AA, 4);
}

MarkerTruth SceneRenderer::measureMarker(const CameraView& view) const {
  const int gate = view.leg.gateIndex;
  // With no marker in the picture the result stays at its defaults.
  if (view.leg.noSignal || view.staticBurst || !view.gateAhead ||
      gate >= int(options_.gates.size()))
    return {};
  const int id = options_.gates[std::size_t(gate)].markerId;
  if (id < 0 || id >= MarkerAtlas::dictionarySize) return {};
  const double m = markerMetres() / 2;
  const Quad whole = boardQuad(view, -m, -m, m, m);
  const double area = cv::contourArea(std::vector<cv::Point2f>(whole.begin(), whole.end()));
  if (area <= 0) return {};
  // Here the box is the part left uncovered, the complement of what drawOccluder paints.
  const auto b = view.leg.occluded > 0
                     ? occlusionBox(m, view.leg.occluded, view.leg.occludedEdge, false)
                     : std::array<double, 4>{-m, -m, m, m};
  const Quad open = boardQuad(view, b[0], b[1], b[2], b[3]);
  const float w = float(frame_.cols), h = float(frame_.rows);
  const std::vector<cv::Point2f> picture = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  std::vector<cv::Point2f> seen;
  // The picture's border cuts the uncovered part further. The final `true` makes a marker lying
  // wholly inside the picture count as an intersection.
  const float inside = cv::intersectConvexConvex(std::vector<cv::Point2f>(open.begin(), open.end()),
                                                 picture, seen, true);
  const double share = std::clamp(double(inside) / area, 0.0, 1.0);
  if (share < 0.001) return {};
  // The side is that of a square of equal area, so a quad of 100 by 64 pixels reports 80. The
  // share is relative to the whole marker: a quarter covered, seen face on and fully in the
  // picture, gives 0.75.
  return {id, std::sqrt(area), share};
}

void SceneRenderer::addNoise(std::int64_t frame) {
  SeededRandom random = SeededRandom::derive(seed_ ^ 0x9015E, std::uint64_t(frame));
  const int rows = frame_.rows, cols = frame_.cols;
  const int up = int(random.next() % kSpareRows), down = int(random.next() % kSpareRows);
  // Adding one grain window and subtracting another keeps the mean brightness.
  cv::add(frame_, noise_(cv::Rect(0, up, cols, rows)), frame_);
  // Both operations saturate at 0 and 255. On black, adding first leaves only the difference of
  // the two grains; subtracting first would leave the full added grain.
  cv::subtract(frame_, noise_(cv::Rect(0, down, cols, rows)), frame_);
  // A few bright streaks, as interference puts on an analog link.
  const int streaks = int(random.next() % 4);
  for (int i = 0; i < streaks; ++i) {
    const int y = int(random.next() % std::uint64_t(rows));
    const int x = int(random.next() % std::uint64_t(cols));
    // A streak is at most a third of the width and is trimmed at the right edge.
    cv::Mat line = frame_(cv::Rect(x, y, std::min(cols - x, cols / 3), 1));
    cv::add(line, cv::Scalar(70, 70, 70, 0), line);
  }
}

void SceneRenderer::drawStatic(std::int64_t frame) {
  // Built on first use, as many flights may show no static; full range and a run of 1 make it
  // harsher than the link noise.
  if (static_.empty())
    static_ = grain(frame_.rows + kSpareRows, frame_.cols, 256, 1, SeededRandom(seed_ ^ 0x57A71C));
  SeededRandom random = SeededRandom::derive(seed_ ^ 0x57A71C, std::uint64_t(frame));
  const int offset = int(random.next() % kSpareRows);
  static_(cv::Rect(0, offset, frame_.cols, frame_.rows)).copyTo(frame_);
}

void SceneRenderer::tearFields(std::int64_t frame) {
  SeededRandom random = SeededRandom::derive(seed_ ^ 0x7EA2F1E1D, std::uint64_t(frame));
  // The odd field was scanned a moment after the even one: it sits a few pixels aside.
  const int comb = int(1 + random.next() % 3) * (random.next() % 2 ? 1 : -1);
  // Only odd rows move, all by the same one to three pixels, which gives moving edges a comb-like
  // look.
  for (int y = 1; y < frame_.rows; y += 2) shiftRow(frame_.row(y), comb);
  // Now and then sync slips: the picture bends sideways below a random line.
  if (random.unit() < 0.35) {
    const int from = int(random.next() % std::uint64_t(frame_.rows));
    const double tear = random.uniform(-24, 24);
    // The shift ramps up over eight rows and then holds: a tear of 16 moves the fourth row below
    // the start by 8 pixels and the eighth by 16. It adds to the comb shift already made.
    for (int y = from; y < frame_.rows; ++y)
      shiftRow(frame_.row(y), int(std::lround(tear * std::min(1.0, (y - from) / 8.0))));
  }
}

}  // namespace camhive
