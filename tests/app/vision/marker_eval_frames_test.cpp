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
