// Renders one planned frame of an evaluation set: a scene at twice the size, the markers warped
// into it in perspective, scaled down as a camera's optics and sensor average, then the camera
// chain's degradations in the order they happen (glare and focus in the lens, motion blur while
// exposing, the sensor's gain, analog grain, fields, jitter and chroma, compression).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/aruco.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "engine/media/video_file_reader.h"
#include "engine/media/video_file_writer.h"
#include "eval_set.h"

namespace eval_set {
namespace {

constexpr int kScale = 2;        // the scene is drawn at twice the frame size
constexpr int kCellSource = 32;  // pixels per cell of the printed marker picture
constexpr double kFocal = 1400;  // focal length in scene pixels: a wide FPV lens

// `hi` itself is left out, as cv::RNG::uniform does for integers: the defaults reach 255.
cv::Scalar randomColour(cv::RNG& rng, int lo = 0, int hi = 256) {
  return cv::Scalar(rng.uniform(lo, hi), rng.uniform(lo, hi), rng.uniform(lo, hi));
}

// Sky over ground with a tilted horizon, then clutter: blobs and bars (style 0) or stripes,
// banners and mesh (style 1); a checkered flag now and then, to tempt a detector.
cv::Mat drawScene(cv::RNG& rng, int style) {
  const int w = kWidth * kScale, h = kHeight * kScale;
  cv::Mat scene(h, w, CV_8UC3);
  const cv::Scalar sky = randomColour(rng, 120, 256), ground = randomColour(rng, 20, 160);
  const double horizon = rng.uniform(0.2, 0.8) * h, slope = rng.uniform(-0.5, 0.5);
  for (int y = 0; y < h; ++y) {
    cv::Vec3b* row = scene.ptr<cv::Vec3b>(y);
    for (int x = 0; x < w; ++x) {
      // The horizon turns about the middle column: with horizon 600 and slope 0.5 it lies at 650 a
      // hundred columns to the right. y grows downwards, so the smaller values are sky.
      const bool above = y < horizon + slope * (x - w / 2);
      const cv::Scalar& c = above ? sky : ground;
      const double shade = 0.8 + 0.2 * double(y) / h;
      row[x] =
          cv::Vec3b(cv::saturate_cast<uchar>(c[0] * shade), cv::saturate_cast<uchar>(c[1] * shade),
                    cv::saturate_cast<uchar>(c[2] * shade));
    }
  }
  const int items = rng.uniform(4, 14);
  for (int i = 0; i < items; ++i) {
    const cv::Point a(rng.uniform(-100, w + 100), rng.uniform(-100, h + 100));
    const cv::Scalar colour = randomColour(rng);
    // Gives 0 to 3, and 2 and 3 share the last branch in both styles, so about half of the items
    // are boxes.
    const int kind = rng.uniform(0, 4);
    if (style == 0) {
      if (kind == 0) {
        cv::ellipse(scene, a, cv::Size(rng.uniform(20, 300), rng.uniform(20, 300)),
                    rng.uniform(0, 180), 0, 360, colour, cv::FILLED, cv::LINE_AA);
      } else if (kind == 1) {
        cv::line(scene, a, cv::Point(rng.uniform(0, w), rng.uniform(0, h)), colour,
                 rng.uniform(6, 60), cv::LINE_AA);
      } else {
        const cv::RotatedRect box(
            a, cv::Size2f(float(rng.uniform(30, 400)), float(rng.uniform(30, 400))),
            float(rng.uniform(0, 180)));
        cv::Point2f p[4];
        box.points(p);
        const std::vector<cv::Point> poly{p[0], p[1], p[2], p[3]};
        cv::fillConvexPoly(scene, poly, colour, cv::LINE_AA);
      }
    } else {
      if (kind == 0) {
        // A banner of stripes.
        const int stripe = rng.uniform(8, 40), n = rng.uniform(3, 12);
        const cv::Scalar other = randomColour(rng);
        for (int s = 0; s < n; ++s)
          cv::rectangle(scene, cv::Rect(a.x + s * stripe, a.y, stripe, rng.uniform(60, 300)),
                        s % 2 ? colour : other, cv::FILLED);
      } else if (kind == 1) {
        // Safety mesh.
        const int pitch = rng.uniform(10, 30), size = rng.uniform(100, 500);
        for (int t = 0; t <= size; t += pitch) {
          cv::line(scene, a + cv::Point(t, 0), a + cv::Point(t, size), colour, 2, cv::LINE_AA);
          cv::line(scene, a + cv::Point(0, t), a + cv::Point(size, t), colour, 2, cv::LINE_AA);
        }
      } else {
        cv::rectangle(scene, cv::Rect(a.x, a.y, rng.uniform(20, 500), rng.uniform(20, 200)), colour,
                      cv::FILLED);
      }
    }
  }
  if (rng.uniform(0.0, 1.0) < 0.3) {
    // A checkered flag: square black and white cells, the likeliest false marker.
    const int cell = rng.uniform(8, 40), n = rng.uniform(3, 8);
    const cv::Point a(rng.uniform(0, w - n * cell), rng.uniform(0, h - n * cell));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        cv::rectangle(scene, cv::Rect(a.x + x * cell, a.y + y * cell, cell, cell),
                      (x + y) % 2 ? cv::Scalar(235, 235, 235) : cv::Scalar(15, 15, 15), cv::FILLED);
  }
  return scene;
}

// Angles are in degrees. The product applies the Y tilt first, then the X tilt, then the roll, so
// the roll turns the already tilted marker within the picture plane. Another order would give a
// different pose for the same three angles.
cv::Matx33d rotation(double rollDeg, double tiltXDeg, double tiltYDeg) {
  const double r = rollDeg * CV_PI / 180, a = tiltXDeg * CV_PI / 180, b = tiltYDeg * CV_PI / 180;
  const cv::Matx33d rz(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
  const cv::Matx33d rx(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
  const cv::Matx33d ry(std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b));
  return rz * rx * ry;
}

// Warps marker `m` into the double-size scene; fills its corners (frame pixels) and cell size.
// Returns the homography from the printed picture to the scene.
cv::Matx33d placeMarker(cv::Mat& scene, PlacedMarker& m, cv::RNG& rng) {
  static const auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_1000);
  // The black square is 6 cells wide, 4 of data and a border cell on either side, so `inner` is
  // 192 pixels. A quiet zone of 1 cell adds 32 on each side and makes `full` 256.
  const int quiet = int(std::lround(m.quietCells * kCellSource));
  const int inner = 6 * kCellSource, full = inner + 2 * quiet;
  cv::Mat bits;
  cv::aruco::drawMarker(dictionary, m.id, inner, bits, 1);
  cv::copyMakeBorder(bits, bits, quiet, quiet, quiet, quiet, cv::BORDER_CONSTANT, cv::Scalar(255));
  cv::Mat print(full, full, CV_8UC3);
  const cv::Vec3d tint(rng.uniform(-8, 9), rng.uniform(-8, 9), rng.uniform(-8, 9));
  for (int y = 0; y < full; ++y)
    for (int x = 0; x < full; ++x) {
      const double level = bits.at<uchar>(y, x) ? m.light : m.dark;
      for (int c = 0; c < 3; ++c)
        print.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(level + tint[c]);
    }
  // Scene pixels per print pixel, measured on the black square without its quiet zone: a side of
  // 48 frame pixels is 96 in the scene, and 96 / 192 gives 0.5.
  const double k = m.side * kScale / inner;
  const cv::Matx33d r = rotation(m.roll, m.tiltX, m.tiltY);
  const cv::Point2f centre(m.centre.x * kScale, m.centre.y * kScale);
  const auto project = [&](double u, double v) {
    // The print turns about its own centre and is then seen from kFocal away: a point tilted 140
    // backwards is drawn at 1400 / 1540, about 0.91, of its offset from the centre. p[2] must stay
    // above -kFocal.
    const cv::Vec3d p = r * cv::Vec3d((u - full / 2.0) * k, (v - full / 2.0) * k, 0);
    const double s = kFocal / (kFocal + p[2]);
    return cv::Point2f(float(centre.x + p[0] * s), float(centre.y + p[1] * s));
  };
  const cv::Point2f src[4] = {
      {0, 0}, {float(full), 0}, {float(full), float(full)}, {0, float(full)}};
  const cv::Point2f dst[4] = {project(0, 0), project(full, 0), project(full, full),
                              project(0, full)};
  // Perspective maps a flat print by a homography, which four corners determine, so the inner
  // square projected below lands where the warp draws it.
  const cv::Mat h = cv::getPerspectiveTransform(src, dst);
  // BORDER_TRANSPARENT keeps the scene pixels outside the print; a constant border would wipe out
  // the background and the markers placed earlier.
  cv::warpPerspective(print, scene, h, scene.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  const double q = quiet, e = quiet + inner;
  const cv::Point2f square[4] = {project(q, q), project(e, q), project(e, e), project(q, e)};
  double perimeter = 0;
  // A scene coordinate of 101 becomes 101.5 / 2 - 0.5 = 50.25 in the frame; without the halves
  // each corner would be a quarter pixel off.
  for (int i = 0; i < 4; ++i) {
    // Scene pixel centres to frame pixel centres.
    m.corners[std::size_t(i)] =
        (square[i] + cv::Point2f(0.5f, 0.5f)) * (1.0f / kScale) - cv::Point2f(0.5f, 0.5f);
    const cv::Point2f d = square[(i + 1) % 4] - square[i];
    perimeter += std::hypot(d.x, d.y) / kScale;
  }
  // Mean edge length over the 6 cells of an edge, as seen after perspective: 8 for a side of 48
  // viewed head-on, usually less when tilted.
  m.cellPx = perimeter / 4 / 6;
  return cv::Matx33d(h);
}

// A bar across one edge of marker `m`: a bright one reaches `depth` cells into the black border,
// a dark one stops short of it (merged with the border it would no longer be a square at all).
void occlude(cv::Mat& scene, const PlacedMarker& m, double depth, cv::RNG& rng) {
  // Relies on the corners and cellPx that placeMarker filled in. They are in frame pixels and are
  // scaled back up, because the bar is drawn before the scene is reduced.
  const int side = rng.uniform(0, 4);
  const cv::Point2f a = m.corners[std::size_t(side)] * float(kScale);
  const cv::Point2f b = m.corners[std::size_t((side + 1) % 4)] * float(kScale);
  const cv::Point2f centre =
      (m.corners[0] + m.corners[1] + m.corners[2] + m.corners[3]) * (0.25f * float(kScale));
  const cv::Point2f along = b - a;
  const cv::Point2f mid = (a + b) * 0.5f;
  cv::Point2f inward = centre - mid;
  inward *= 1.0f / std::max(1e-3f, float(std::hypot(inward.x, inward.y)));
  const float cell = float(m.cellPx * kScale);
  const bool bright = rng.uniform(0, 2) == 0;
  // With a depth of 0.5 and 16 scene pixels per cell, a bright bar ends 8 pixels inside the edge
  // and a dark one 4.8 pixels outside it.
  const float reach = bright ? float(depth) * cell : -0.3f * cell;
  const float start = float(rng.uniform(0.0, 0.5)), length = float(rng.uniform(0.3, 0.6));
  const cv::Point2f p0 = a + along * start, p1 = a + along * std::min(1.0f, start + length);
  const cv::Point2f out = -inward * (2.5f * cell);
  const std::vector<cv::Point> bar{p0 + inward * reach, p1 + inward * reach, p1 + out, p0 + out};
  cv::fillConvexPoly(scene, bar, bright ? randomColour(rng, 200, 256) : randomColour(rng, 0, 60),
                     cv::LINE_AA);
}

void snow(cv::Mat& frame, cv::RNG& rng) {
  cv::Mat noise(kHeight, kWidth / 2, CV_8UC1);
  rng.fill(noise, cv::RNG::NORMAL, rng.uniform(90, 150), rng.uniform(40, 80));
  cv::resize(noise, noise, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_NEAREST);
  cv::cvtColor(noise, frame, cv::COLOR_GRAY2BGR);
  if (rng.uniform(0, 2)) {
    cv::Mat colour(kHeight, kWidth, CV_8UC3);
    // The 8-bit target clips the negative half of this noise to 0, so it can only brighten a
    // channel.
    rng.fill(colour, cv::RNG::NORMAL, 0, 25);
    cv::add(frame, colour, frame);
  }
}

void motionBlur(cv::Mat& frame, double length, double angleDeg) {
  if (length < 1) return;
  // Rounds up to an odd size so that the kernel has a middle pixel: a length of 6.2 gives 7, and 8
  // gives 9.
  const int size = int(std::ceil(length)) | 1;
  cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
  const cv::Point2f c(size / 2.0f, size / 2.0f);
  const double a = angleDeg * CV_PI / 180;
  const cv::Point2f d(float(std::cos(a) * length / 2), float(std::sin(a) * length / 2));
  cv::line(kernel, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA, 0);
  // The weights must add up to 1, or the blur would change the brightness.
  kernel /= cv::sum(kernel)[0];
  cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

// Runs `frame` through a short clip of the codec: five frames panning towards it, then the frame
// itself, which comes back as the decoder shows it.
cv::Mat codecRoundTrip(const cv::Mat& frame, const FramePlan& plan,
                       const std::filesystem::path& scratch, cv::RNG& rng) {
  std::filesystem::create_directories(scratch);
  const bool h264 = plan.extra == Extra::h264;
  // The plan's name becomes the file name, so frames rendered at the same time into one scratch
  // directory need different names.
  const std::filesystem::path file = scratch / (plan.name + (h264 ? ".mp4" : ".avi"));
  engine::VideoFileWriter writer;
  engine::VideoWriterOptions options;
  options.codec =
      h264 ? engine::VideoWriterOptions::Codec::h264 : engine::VideoWriterOptions::Codec::mjpeg;
  options.width = kWidth;
  options.height = kHeight;
  options.quality = plan.codecQuality;
  if (std::string e = writer.open(file.string(), options); !e.empty()) throw std::runtime_error(e);
  const cv::Point2f step(float(rng.uniform(-6.0, 6.0)), float(rng.uniform(-4.0, 4.0)));
  constexpr int kLeadIn = 5;
  // With a step of (4, -2) the frames are shifted by (20, -10), (16, -8) and so on down to (0, 0),
  // the frame itself. The lead-in matters for H.264: a lone frame would be a key frame, while this
  // one can be predicted from its moving predecessors.
  for (int i = 0; i <= kLeadIn; ++i) {
    cv::Mat shifted;
    const cv::Point2f by = step * float(kLeadIn - i);
    const cv::Matx23d move(1, 0, by.x, 0, 1, by.y);
    cv::warpAffine(frame, shifted, move, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    if (std::string e = writer.write(shifted.data, shifted.total() * 3); !e.empty())
      throw std::runtime_error(e);
  }
  if (std::string e = writer.finish(); !e.empty()) throw std::runtime_error(e);
  engine::VideoFileReader reader;
  if (std::string e = reader.open(file.string()); !e.empty()) throw std::runtime_error(e);
  engine::DecodedVideoFrame decoded;
  cv::Mat last;
  // Only the last decoded frame is kept. The Mat merely points into `decoded`, which the next call
  // fills again, hence the clone.
  while (reader.next(decoded))
    last = cv::Mat(decoded.height, decoded.width, CV_8UC3, decoded.bgr.data()).clone();
  std::filesystem::remove(file);
  if (last.empty() || !reader.error().empty())
    throw std::runtime_error(file.string() + ": no frame came back: " + reader.error());
  return last;
}

// Mirrors the gain and offset that renderFrame applies to the pixels, with the clamp in place of
// 8-bit saturation; the two must change together. Level 200 with gain 1.5 and offset 10 gives 310,
// clamped to 255.
double levelAfter(double level, const FramePlan& p) {
  return std::clamp(level * p.gain + p.offset, 0.0, 255.0);
}

}  // namespace

Frame renderFrame(const FramePlan& plan, const std::filesystem::path& scratch) {
  // The one source of chance for this frame, seeded by the plan: a draw added, dropped or moved
  // changes what is drawn after it.
  cv::RNG rng(plan.seed);
  Frame f;
  f.plan = plan;
  // Returns before the truth is worked out, so a frame of snow gets no gate ids.
  if (plan.kind == FramePlan::Kind::noSignal) {
    snow(f.bgr, rng);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", f.bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, 60});
    f.bgr = cv::imdecode(jpeg, cv::IMREAD_COLOR);
    f.severity = 0;
    return f;
  }
  cv::Mat scene = drawScene(rng, plan.sceneStyle);
  // placeMarker writes corners and cellPx into the copy in `f.plan`, while `plan` keeps its
  // markers as they came, so the geometry below must be read from `f.plan`. Later markers cover
  // earlier ones.
  for (PlacedMarker& m : f.plan.markers) placeMarker(scene, m, rng);
  if (plan.extra == Extra::occlusion && !f.plan.markers.empty())
    occlude(scene, f.plan.markers[0], plan.occlusion, rng);
  cv::Mat frame;
  cv::resize(scene, frame, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_AREA);

  double glareAtMarker = 0;
  if (plan.glare > 0) {
    const PlacedMarker* m = f.plan.markers.empty() ? nullptr : &f.plan.markers[0];
    const cv::Point2f centre =
        m ? (m->corners[0] + m->corners[2]) * 0.5f
          : cv::Point2f(float(rng.uniform(0, kWidth)), float(rng.uniform(0, kHeight)));
    const double size = m ? m->side : 150;
    const cv::Point2f at = centre + cv::Point2f(float(rng.uniform(-0.6, 0.6) * size),
                                                float(rng.uniform(-0.6, 0.6) * size));
    const double sigma = rng.uniform(0.25, 0.7) * size;
    cv::Mat glow(frame.size(), CV_32F);
    for (int y = 0; y < glow.rows; ++y)
      for (int x = 0; x < glow.cols; ++x) {
        const double d2 = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
        glow.at<float>(y, x) = float(plan.glare * std::exp(-d2 / (2 * sigma * sigma)));
      }
    const cv::Point2f d = centre - at;
    // The glow's strength at the first marker's centre, kept for the contrast estimates at the
    // end: one sigma away, a glare of 160 still adds about 97.
    glareAtMarker = plan.glare * std::exp(-(d.x * d.x + d.y * d.y) / (2 * sigma * sigma));
    cv::Mat glow3;
    cv::merge(std::vector<cv::Mat>{glow * 0.9, glow, glow}, glow3);
    cv::Mat lit;
    frame.convertTo(lit, CV_32FC3);
    lit += glow3;
    lit.convertTo(frame, CV_8UC3);
  }
  if (plan.defocusSigma > 0) cv::GaussianBlur(frame, frame, cv::Size(), plan.defocusSigma);
  if (plan.interlaceShift > 0) {
    // The second field is exposed a sixtieth of a second later, the scene moved on meanwhile.
    cv::Mat later;
    const cv::Matx23d move(1, 0, plan.interlaceShift, 0, 1, 0);
    cv::warpAffine(frame, later, move, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    for (int y = 1; y < frame.rows; y += 2) later.row(y).copyTo(frame.row(y));
  }
  motionBlur(frame, plan.blurLength, plan.blurAngle);
  // Levels are clipped here, before the grain is added, so detail lost in a blown-out area does
  // not come back.
  frame.convertTo(frame, CV_8UC3, plan.gain, plan.offset);

  // Analog grain, in runs of two pixels along the line (the link's bandwidth), mostly in luma.
  cv::Mat grain(kHeight, kWidth / 2, CV_32F), chroma(kHeight, kWidth, CV_32FC3);
  rng.fill(grain, cv::RNG::NORMAL, 0, plan.noiseSigma);
  cv::resize(grain, grain, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
  rng.fill(chroma, cv::RNG::NORMAL, 0, plan.noiseSigma * 0.3);
  cv::Mat grain3, noisy;
  cv::merge(std::vector<cv::Mat>{grain, grain, grain}, grain3);
  frame.convertTo(noisy, CV_32FC3);
  noisy += grain3 + chroma;
  noisy.convertTo(frame, CV_8UC3);

  if (plan.lineJitter > 0) {
    for (int y = 0; y < frame.rows; ++y) {
      const int shift = int(std::lround(rng.gaussian(plan.lineJitter)));
      // Of the lines whose shift does not round to 0, about three in ten are moved.
      if (shift == 0 || rng.uniform(0.0, 1.0) > 0.3) continue;
      cv::Mat row = frame.row(y).clone();
      const cv::Matx23d move(1, 0, shift, 0, 1, 0);
      cv::warpAffine(row, frame.row(y), move, row.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    }
  }
  if (plan.chromaBleed) {
    cv::Mat ycc;
    cv::cvtColor(frame, ycc, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> planes;
    cv::split(ycc, planes);
    // Planes 1 and 2 hold the colour differences; plane 0, the luma, stays sharp. The box is 9
    // wide and 1 high, so colour smears along the line only.
    for (int c = 1; c < 3; ++c)
      cv::blur(planes[std::size_t(c)], planes[std::size_t(c)], cv::Size(9, 1));
    cv::merge(planes, ycc);
    cv::cvtColor(ycc, frame, cv::COLOR_YCrCb2BGR);
  }
  // The clip codec takes the place of the still JPEG; with neither, a jpegQuality of 0 leaves the
  // frame uncompressed.
  if (plan.extra == Extra::h264 || plan.extra == Extra::mjpeg) {
    frame = codecRoundTrip(frame, plan, scratch, rng);
  } else if (plan.jpegQuality > 0) {
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", frame, jpeg, {cv::IMWRITE_JPEG_QUALITY, plan.jpegQuality});
    frame = cv::imdecode(jpeg, cv::IMREAD_COLOR);
  }
  f.bgr = frame;

  // Truth, readability and how degraded the frame is.
  double cell = 10;
  double maxTilt = 0;
  for (const PlacedMarker& m : f.plan.markers) {
    if (m.decoy) continue;
    f.gateIds.push_back(m.id);
    const double side = m.cellPx * 6;
    f.smallestSide = f.smallestSide == 0 ? side : std::min(f.smallestSide, side);
    // The first gate replaces the starting 10 instead of being compared with it: cells of 14 and
    // 12 give 12, not 10. Without a gate marker the 10 remains as the divisor for the severity.
    cell = f.gateIds.size() == 1 ? m.cellPx : std::min(cell, m.cellPx);
    maxTilt = std::max({maxTilt, std::abs(m.tiltX), std::abs(m.tiltY)});
    // Clipping is what eats the contrast: light 220, dark 40 and a glare of 200 at gain 1 and
    // offset 0 give 255 - 240 = 15, below the limit of 20.
    const double contrast =
        levelAfter(m.light + glareAtMarker, plan) - levelAfter(m.dark + glareAtMarker, plan);
    // For a cell of 8 pixels the limits are a blur of 12, a defocus sigma of 4 and a field shift
    // of 8. One gate marker beyond any limit makes the whole frame unreadable.
    if (plan.blurLength > 1.5 * m.cellPx || plan.defocusSigma > 0.5 * m.cellPx ||
        plan.interlaceShift > m.cellPx || contrast < 20)
      f.readable = false;
  }
  // The share of the first marker's light-to-dark difference that is lost: 15 left of 180 gives
  // about 0.92. It is negative where the gain raises contrast, which the sum below counts as 0.
  // The floor of 1 prevents a division by zero.
  const double contrastLoss =
      f.plan.markers.empty()
          ? 0
          : 1 - (levelAfter(f.plan.markers[0].light + glareAtMarker, plan) -
                 levelAfter(f.plan.markers[0].dark + glareAtMarker, plan)) /
                    double(std::max(1, f.plan.markers[0].light - f.plan.markers[0].dark));
  // Pixel measures are divided by the cell size, so the same blur weighs more on a small marker:
  // with a cell of 8, a blur of 12 adds 1.5 and a defocus of 2 adds 0.5. A lower jpegQuality means
  // more damage, so 35 adds 1, while codecQuality counts the other way: 38 adds 1 for H.264, 20
  // for MJPEG. Only the blur term has a cap, 2.
  f.severity = std::min(2.0, plan.blurLength / cell) + 2 * plan.defocusSigma / cell +
               plan.noiseSigma / 15 + (plan.jpegQuality ? (90.0 - plan.jpegQuality) / 55 : 0) +
               (plan.extra == Extra::h264 ? (plan.codecQuality - 24) / 14.0 : 0) +
               (plan.extra == Extra::mjpeg ? plan.codecQuality / 20.0 : 0) +
               double(plan.interlaceShift) / cell + plan.glare / 160 + 2 * plan.occlusion +
               std::max(0.0, contrastLoss) + maxTilt / 90 + plan.lineJitter / 5;
  return f;
}

}  // namespace eval_set
