// The detector on hard frames of the evaluation set generator: one per degradation, each at a
// strength still readable, and frames that must give no id at all.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/vision/marker_detector.h"
#include "eval_set.h"

using eval_set::Extra;
using eval_set::FramePlan;

namespace {

// A marker seen at a slant through a moving, grainy, compressed analog link.
FramePlan hardPlan(Extra extra, int id) {
  FramePlan p;
  p.name = std::string("hard_") + eval_set::extraName(extra);
  p.seed = 4242 + std::uint64_t(id);
  p.sceneStyle = id % 2;
  p.extra = extra;
  eval_set::PlacedMarker m;
  m.id = id;
  m.side = 80;
  m.roll = 27;
  m.tiltX = 30;
  m.tiltY = -20;
  m.centre = {300, 250};
  m.dark = 40;
  m.light = 200;
  p.markers.push_back(m);
  p.gain = 0.9;
  p.offset = -10;
  p.blurLength = 7;
  p.blurAngle = 35;
  p.noiseSigma = 9;
  p.lineJitter = 1;
  p.chromaBleed = true;
  p.jpegQuality = 50;
  switch (extra) {
    case Extra::defocus:
      p.defocusSigma = 3;
      break;
    case Extra::interlace:
      p.interlaceShift = 6;
      break;
    case Extra::h264:
      p.jpegQuality = 0, p.codecQuality = 36;
      break;
    case Extra::mjpeg:
      p.jpegQuality = 0, p.codecQuality = 16;
      break;
    case Extra::glare:
      p.glare = 140;
      break;
    case Extra::occlusion:
      p.occlusion = 0.3;
      break;
    case Extra::dark:
      p.gain = 0.35, p.offset = -10;
      break;
    case Extra::overexposed:
      p.gain = 1.8, p.offset = 40;
      break;
    case Extra::none:
      p.blurLength = 14;
      break;  // the plain chain at its worst
  }
  return p;
}

MarkerDetection detectFrame(MarkerDetector& detector, const eval_set::Frame& frame) {
  return detector.detect({frame.bgr.data, frame.bgr.total() * 3, frame.bgr.cols, frame.bgr.rows});
}

}  // namespace

// Catches a degradation that loses the marker or turns it into another id, and corners reported
// turned or off the marker (the lap timing reads the marker's size and place from them).
TEST(MarkerEvalFrames, ReadsTheRightIdThroughEachDegradation) {
  QTemporaryDir scratch;
  MarkerDetector detector;
  std::vector<Extra> extras{Extra::none};
  extras.insert(extras.end(), std::begin(eval_set::kExtras), std::end(eval_set::kExtras));
  int id = 11;
  for (const Extra extra : extras) {
    const eval_set::Frame frame =
        eval_set::renderFrame(hardPlan(extra, id), scratch.path().toStdString());
    ASSERT_TRUE(frame.readable) << frame.plan.name;
    const MarkerDetection found = detectFrame(detector, frame);
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_EQ(found.ids, std::vector<int>{id}) << frame.plan.name;
    if (found.markers.size() == 1) {
      // Blur smears the corners by a few pixels; a turned or misplaced quad is a side off.
      const double tolerance = 0.1 * frame.plan.markers[0].cellPx * 6;
      for (std::size_t c = 0; c < 4; ++c) {
        const cv::Point2f d = found.markers[0].corners[c] - frame.plan.markers[0].corners[c];
        EXPECT_LT(std::hypot(d.x, d.y), tolerance) << frame.plan.name << " corner " << c;
      }
    }
    id += 9;
  }
}

namespace {

// A frame of the plain camera chain showing one marker.
FramePlan markerPlan(std::string name, std::uint64_t seed, const eval_set::PlacedMarker& marker) {
  FramePlan p;
  p.name = std::move(name);
  p.seed = seed;
  p.markers.push_back(marker);
  return p;
}

eval_set::PlacedMarker placed(int id, double side, double roll, double tiltX, double tiltY,
                              cv::Point2f centre, int dark, int light) {
  eval_set::PlacedMarker m;
  m.id = id;
  m.side = side;
  m.roll = roll;
  m.tiltX = tiltX;
  m.tiltY = tiltY;
  m.centre = centre;
  m.dark = dark;
  m.light = light;
  return m;
}

}  // namespace

// Catches the failures that a single threshold and a flat lighting model had: a near marker
// whose black square reaches the picture's edge, a glare spot that peaks inside the marker (its
// black border and cells lit unevenly, the white cells clipped), and a marker combed by
// interlacing (its rows shifted by most of a cell). Each frame was lost by the set-up before.
TEST(MarkerEvalFrames, ReadsTheFramesASimplerSetUpLost) {
  std::vector<FramePlan> plans;
  {
    FramePlan p = markerPlan("near marker at the picture's edge", 1001,
                             placed(20, 330, 223, -27, 5, {320, 240}, 40, 234));
    p.gain = 1.29, p.offset = -29, p.noiseSigma = 14, p.jpegQuality = 51;
    plans.push_back(p);
  }
  {
    FramePlan p = markerPlan("near marker at the picture's edge, blurred", 1004,
                             placed(24, 331, 38.7, -19.3, -28.3, {320, 240}, 29, 222));
    p.gain = 0.67, p.offset = -16.7, p.blurLength = 8.4, p.blurAngle = 157, p.noiseSigma = 8.2;
    p.chromaBleed = true, p.jpegQuality = 86;
    plans.push_back(p);
  }
  {
    FramePlan p = markerPlan("glare peaking inside the marker", 1001,
                             placed(24, 163, 20.6, -16.9, -1.7, {381.3f, 204.2f}, 37, 222));
    p.extra = Extra::glare, p.glare = 138;
    p.gain = 1.29, p.offset = -24.8, p.blurLength = 7.5, p.blurAngle = 32, p.noiseSigma = 13.2;
    p.chromaBleed = true, p.jpegQuality = 60;
    plans.push_back(p);
  }
  {
    FramePlan p = markerPlan("glare over a small marker", 1003,
                             placed(17, 55.7, 39, 24.9, -24, {500.8f, 98.5f}, 37, 230));
    p.extra = Extra::glare, p.glare = 105;
    p.gain = 1.25, p.offset = 14.6, p.noiseSigma = 13.2, p.lineJitter = 1.6, p.jpegQuality = 89;
    plans.push_back(p);
  }
  {
    FramePlan p = markerPlan("interlace combing of most of a cell", 1001,
                             placed(34, 69.3, 351.1, 18.8, -14.9, {283.7f, 315.3f}, 42, 213));
    p.extra = Extra::interlace, p.interlaceShift = 8;
    p.gain = 0.62, p.offset = -19.1, p.noiseSigma = 13.4, p.jpegQuality = 55;
    plans.push_back(p);
  }
  {
    FramePlan p = markerPlan("interlace combing and motion blur", 1001,
                             placed(89, 70.9, 73, 33.9, 13.8, {198.3f, 93.8f}, 8, 240));
    p.extra = Extra::interlace, p.interlaceShift = 7;
    p.gain = 1.18, p.offset = -11.1, p.blurLength = 12.8, p.blurAngle = 157, p.noiseSigma = 9.3;
    p.chromaBleed = true, p.jpegQuality = 64;
    plans.push_back(p);
  }
  QTemporaryDir scratch;
  MarkerDetector detector;
  for (const FramePlan& plan : plans) {
    const eval_set::Frame frame = eval_set::renderFrame(plan, scratch.path().toStdString());
    ASSERT_TRUE(frame.readable) << plan.name;
    const MarkerDetection found = detectFrame(detector, frame);
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_EQ(found.ids, std::vector<int>{plan.markers[0].id}) << plan.name;
    if (found.markers.size() == 1) {
      // The corners are the marker's own, in its order: a turned quad is a side off. Combing
      // puts the two fields' pictures of the marker the shift apart.
      const double tolerance = 0.1 * frame.plan.markers[0].cellPx * 6 + plan.interlaceShift;
      for (std::size_t c = 0; c < 4; ++c) {
        const cv::Point2f d = found.markers[0].corners[c] - frame.plan.markers[0].corners[c];
        EXPECT_LT(std::hypot(d.x, d.y), tolerance) << plan.name << " corner " << c;
      }
    }
  }
}

// Catches false gates: snow, scenes without a marker (checkered flags, mesh, stripes) and a
// printed marker of a larger dictionary (an id outside the table) must give no id.
TEST(MarkerEvalFrames, StaticEmptyAndDecoyFramesGiveNoId) {
  QTemporaryDir scratch;
  MarkerDetector detector;
  for (int seed = 0; seed < 24; ++seed) {
    FramePlan p = hardPlan(seed % 3 == 0 ? Extra::dark : Extra::none, 5);
    p.seed = 900 + std::uint64_t(seed);
    p.sceneStyle = seed % 2;
    p.blurLength = seed % 4 * 3;
    p.noiseSigma = 4 + seed % 5 * 4;
    if (seed % 3 == 2) {
      p.kind = FramePlan::Kind::noSignal;
    } else if (seed % 3 == 1) {
      p.kind = FramePlan::Kind::empty;
      p.markers.clear();
    } else {
      p.markers[0].decoy = true;
      p.markers[0].id = 100 + 37 * seed;
      p.blurLength = 0;
    }
    p.name = "nothing_" + std::to_string(seed);
    const eval_set::Frame frame = eval_set::renderFrame(p, scratch.path().toStdString());
    EXPECT_TRUE(frame.gateIds.empty());
    EXPECT_EQ(detectFrame(detector, frame).ids, std::vector<int>{}) << p.name;
  }
}

// Catches blurred small markers lost again: frames of the "retune" set (drawn like the checking
// set, kept for tuning) that the set-up without the blur-modelled reading missed, mostly markers
// of 40 to 80 pixels blurred by 1.2 to 1.5 cells (their cells run into one another, and the
// outline found at half or quarter resolution lies off the black square). Frames 589 and 890 of
// that set are read in a GCC build and missed in a clang build (the sanitizer build): they sit
// at the edge of what the reading accepts, so they are not held here.
TEST(MarkerEvalFrames, ReadsBlurredSmallMarkersTheLevelledReadingMissed) {
  QTemporaryDir scratch;
  MarkerDetector detector;
  for (const int index : {50, 174, 404, 551, 996, 1018}) {
    const eval_set::Frame frame = eval_set::renderFrame(
        eval_set::planFrame(eval_set::retuneSettings(), index), scratch.path().toStdString());
    ASSERT_TRUE(frame.readable) << frame.plan.name;
    const MarkerDetection found = detectFrame(detector, frame);
    ASSERT_TRUE(found.ok()) << found.error;
    std::vector<int> ids = found.ids, truth = frame.gateIds;
    std::sort(ids.begin(), ids.end());
    std::sort(truth.begin(), truth.end());
    EXPECT_EQ(ids, truth) << frame.plan.name;
  }
}
