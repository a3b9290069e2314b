#include <gtest/gtest.h>

#include <memory>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <set>

#include "camhive/plugin/frame_fitter.h"
#include "camhive/plugin/virtual/flight_plan.h"
#include "camhive/plugin/virtual/marker_atlas.h"
#include "camhive/plugin/virtual/scene_renderer.h"
#include "camhive/plugin/virtual/venue_frame_set.h"

namespace camhive {
namespace {

// The ids the library's own detector (its defaults) finds in a BGRA picture.
std::vector<int> libraryIds(const BgraImage& image) {
  const cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.data),
                     std::size_t(image.stride));
  cv::Mat gray;
  cv::cvtColor(bgra, gray, cv::COLOR_BGRA2GRAY);
  std::vector<int> ids;
  std::vector<std::vector<cv::Point2f>> corners;
  cv::aruco::detectMarkers(gray, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100),
                           corners, ids);
  return ids;
}

// Renders frame `frame` of a 640 × 480 camera flying with `options`, with its truth.
struct Rendered {
  cv::Mat bgra;
  MarkerTruth truth;
  CameraView view;
};
Rendered render(const SyntheticOptions& options, std::int64_t frame) {
  const FlightPlan plan(options.seed, options);
  SceneRenderer renderer(options.seed, std::make_shared<const MarkerAtlas>(options.gates), options);
  const CameraView view = plan.view(frame);
  const BgraImage image = renderer.render(view, frame, 640, 480);
  return {cv::Mat(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.data),
                  std::size_t(image.stride))
              .clone(),
          renderer.truth(), view};
}

// A frame of leg `leg` at `progress` (0..1) of its approach.
std::int64_t approachFrame(const SyntheticOptions& options, int leg, double progress) {
  const FlightLeg l = FlightPlan(options.seed, options).leg(leg);
  return l.startFrame + std::int64_t(progress * l.approachFrames);
}

double meanLevel(const cv::Mat& bgra) {
  const cv::Scalar m = cv::mean(bgra);
  return (m[0] + m[1] + m[2]) / 3;
}

// Catches a frame set that changes between runs (figures could not be compared), names that do
// not sort in the order made, frames not fitted to 640 × 480, lost-signal conditions that claim a
// marker, and truth ids that are not gates of the track.
TEST(VenueFrameSet, IsSeededFittedAndTruthful) {
  std::vector<VenueFrame> first, second;
  VenueFrameSet::render(3, [&](VenueFrame f) { first.push_back(std::move(f)); });
  VenueFrameSet::render(3, [&](VenueFrame f) { second.push_back(std::move(f)); });
  const auto conditions = VenueFrameSet::conditions();
  ASSERT_EQ(first.size(), conditions.size() * 3);
  ASSERT_EQ(first.size(), second.size());
  std::set<int> gateIds;
  for (const SyntheticGate& g : SyntheticOptions().gates) gateIds.insert(g.markerId);
  for (std::size_t i = 0; i < first.size(); ++i) {
    const VenueFrame& f = first[i];
    EXPECT_EQ(f.bgr, second[i].bgr) << f.name;
    EXPECT_EQ(f.bgr.size(), std::size_t(FrameFitter::frameBytes)) << f.name;
    if (i > 0) {
      EXPECT_LT(first[i - 1].name, f.name);
    }
    if (f.condition == "static" || f.condition == "black") {
      EXPECT_EQ(f.truth.markerId, -1) << f.name;
    } else if (f.truth.markerId >= 0) {
      EXPECT_TRUE(gateIds.count(f.truth.markerId)) << f.name;
    }
  }
}

// Catches truth that does not match the picture: where the truth names a whole marker of a
// readable size the library's detector reads exactly it, and where it names none, nothing.
TEST(VenueFrameSet, TruthMatchesThePicture) {
  SyntheticOptions options;
  options.seed = 11;
  int checked = 0;
  for (int leg = 0; leg < 4; ++leg) {
    for (const double progress : {0.3, 0.5, 0.65, 1.2}) {
      const std::int64_t frame = progress > 1
                                     ? FlightPlan(options.seed, options).leg(leg + 1).startFrame - 2
                                     : approachFrame(options, leg, progress);
      const Rendered r = render(options, frame);
      const BgraImage image{r.bgra.data, r.bgra.cols, r.bgra.rows, int(r.bgra.step)};
      if (r.truth.markerId < 0) {
        EXPECT_TRUE(libraryIds(image).empty()) << "frame " << frame;
      } else if (r.truth.sidePixels > 20 && r.truth.visibleShare > 0.999) {
        EXPECT_EQ(libraryIds(image), std::vector<int>{r.truth.markerId}) << "frame " << frame;
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 6);
}

// Catches venue conditions that do nothing or something else: each changes the picture as
// named, and its truth says what it did to the marker.
TEST(VenueConditions, ChangeThePictureAsNamed) {
  SyntheticOptions plain;
  plain.seed = 5;
  const std::int64_t frame = approachFrame(plain, 0, 0.7);
  const Rendered base = render(plain, frame);
  ASSERT_GE(base.truth.markerId, 0);
  ASSERT_GT(base.truth.visibleShare, 0.999);

  {  // A smaller board: the marker shrinks by the same factor.
    SyntheticOptions o = plain;
    o.markerScale = 0.5;
    EXPECT_NEAR(render(o, frame).truth.sidePixels, base.truth.sidePixels / 2, 0.5);
  }
  {  // A board turned away: the marker is narrower on the picture.
    SyntheticOptions o = plain;
    o.markerYawDeg = 60;
    const Rendered turned = render(o, frame);
    ASSERT_GT(std::abs(turned.view.leg.yawDeg), 10);
    EXPECT_LT(turned.truth.sidePixels, base.truth.sidePixels * 0.99);
  }
  {  // An occluder covers the share of the marker the leg says, and the truth knows it.
    SyntheticOptions o = plain;
    o.occlusionChance = 1;
    const Rendered covered = render(o, frame);
    ASSERT_GT(covered.view.leg.occluded, 0);
    EXPECT_NEAR(covered.truth.visibleShare, 1 - covered.view.leg.occluded, 0.02);
    EXPECT_GT(cv::norm(covered.bgra, base.bgra, cv::NORM_L1), 0);
  }
  {  // JPEG: blocks and ringing change pixels, not the brightness.
    SyntheticOptions o = plain;
    o.jpegQuality = 30;
    const Rendered jpeg = render(o, frame);
    EXPECT_GT(cv::norm(jpeg.bgra, base.bgra, cv::NORM_L1), 0);
    EXPECT_NEAR(meanLevel(jpeg.bgra), meanLevel(base.bgra), 3);
  }
  {  // Interlace: the odd lines sit sideways against the even ones; the even lines stay put
     // above any tear.
    SyntheticOptions o = plain;
    o.interlaceTearing = true;
    const Rendered torn = render(o, frame);
    EXPECT_GT(cv::norm(torn.bgra.row(201), base.bgra.row(201), cv::NORM_L1), 0);
    EXPECT_EQ(cv::norm(torn.bgra.row(0), base.bgra.row(0), cv::NORM_L1), 0);
  }
  {  // Grain strength: a weak link is grainier than a good one.
    SyntheticOptions good = plain, weak = plain;
    good.analogNoise = weak.analogNoise = true;
    weak.noiseStrength = 3;
    const double goodNoise = cv::norm(render(good, frame).bgra, base.bgra, cv::NORM_L1);
    EXPECT_GT(cv::norm(render(weak, frame).bgra, base.bgra, cv::NORM_L1), 2 * goodNoise);
  }
}

// Catches a lost signal that still shows its gate, or a black receiver that shows static.
TEST(VenueConditions, LostSignalIsStaticOrBlack) {
  SyntheticOptions o;
  o.seed = 5;
  o.noSignalChance = 1;
  const std::int64_t frame = approachFrame(o, 1, 0.7);
  const Rendered snow = render(o, frame);
  EXPECT_EQ(snow.truth.markerId, -1);
  cv::Scalar mean, deviation;
  cv::meanStdDev(snow.bgra, mean, deviation);
  EXPECT_GT(deviation[0], 50);  // full-range grain

  o.blackNoSignalShare = 1;
  const Rendered black = render(o, frame);
  EXPECT_EQ(black.truth.markerId, -1);
  EXPECT_LT(meanLevel(black.bgra), 2);
}

}  // namespace
}  // namespace camhive
