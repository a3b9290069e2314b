#include "app/vision/marker_detector.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include "app/vision/picture_noise.h"
#include "marker_frames.h"

using namespace vision_test;

namespace {

MarkerDetection detectIn(MarkerDetector& detector, const std::vector<std::uint8_t>& bytes,
                         int width = kWidth, int height = kHeight) {
  return detector.detect({bytes.data(), bytes.size(), width, height});
}

// What one plain pass of the library's detector with the application's parameters reports.
std::vector<int> onePassIds(const std::vector<std::uint8_t>& bytes) {
  const cv::Mat bgr(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(bytes.data()));
  cv::Mat gray;
  cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
  std::vector<int> ids;
  std::vector<std::vector<cv::Point2f>> corners;
  cv::aruco::detectMarkers(gray, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100),
                           corners, ids, detectorParameters(DetectorSetup::app));
  return ids;
}

// Analog-style grain: Gaussian noise of `sigma` in runs of 4 pixels along each line, on `base`.
std::vector<std::uint8_t> grainy(const cv::Mat& base, double sigma, std::uint64_t seed) {
  cv::RNG rng(seed);
  cv::Mat noise(base.rows, base.cols / 4, CV_32FC1);
  rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
  cv::resize(noise, noise, base.size(), 0, 0, cv::INTER_NEAREST);
  cv::Mat noise3, out;
  cv::cvtColor(noise, noise3, cv::COLOR_GRAY2BGR);
  base.convertTo(out, CV_32FC3);
  out += noise3;
  out.convertTo(out, CV_8UC3);
  return bytesOf(out);
}

}  // namespace

// Catches markers lost at some size (too small for one pass, too big for the threshold window)
// or a size at which the detector reads another id.
TEST(MarkerDetector, ReadsMarkersFromSmallToLarge) {
  MarkerDetector detector;
  for (const int side : {12, 16, 30, 80, 200, 340}) {
    const auto frame = frameWith({{.id = 67, .side = side}});
    const MarkerDetection found = detectIn(detector, frame);
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_EQ(found.ids, std::vector<int>{67}) << "side " << side;
  }
}

// Catches a reordering or filtering of the ids the detector reports (the view counts only the
// first): with clear markers the list is exactly what the library's pass found, in its order.
TEST(MarkerDetector, ReportsEveryMarkerInTheDetectorsOrder) {
  MarkerDetector detector;
  const auto frame = frameWith({{.id = 21, .centre = {150, 120}, .side = 70},
                                {.id = 67, .centre = {470, 330}, .side = 90},
                                {.id = 3, .centre = {480, 110}, .side = 50}});
  const MarkerDetection found = detectIn(detector, frame);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.ids.size(), 3u);
  EXPECT_EQ(found.ids, onePassIds(frame));
}

// Catches corners lost, scaled or shifted on the way out (the rescue pass reads an enlarged
// crop, the tracking pass a cut-out): each marker's centre and side match where it was drawn,
// and the markers come in the order of the ids.
TEST(MarkerDetector, ReportsEachMarkersCornersInFramePixels) {
  const MarkerSpec drawn[] = {{.id = 21, .centre = {150, 120}, .side = 70},
                              {.id = 67, .centre = {470, 330}, .side = 150},
                              {.id = 3, .centre = {520, 80}, .side = 14}};
  for (const bool tracking : {false, true}) {
    MarkerDetector detector;
    detector.setTracking(tracking);
    const auto frame = frameWith({std::begin(drawn), std::end(drawn)});
    for (int pass = 0; pass < 2; ++pass) {  // the second pass searches near the first's markers
      const MarkerDetection found = detectIn(detector, frame);
      ASSERT_EQ(found.markers.size(), found.ids.size());
      ASSERT_EQ(found.ids.size(), 3u) << "tracking " << tracking << " pass " << pass;
      for (std::size_t i = 0; i < found.ids.size(); ++i) {
        EXPECT_EQ(found.markers[i].id, found.ids[i]);
        const auto truth = std::find_if(std::begin(drawn), std::end(drawn),
                                        [&](const MarkerSpec& s) { return s.id == found.ids[i]; });
        ASSERT_NE(truth, std::end(drawn));
        const cv::Point2f centre = found.markers[i].centre();
        EXPECT_NEAR(centre.x, truth->centre.x, 1.5) << truth->id;
        EXPECT_NEAR(centre.y, truth->centre.y, 1.5) << truth->id;
        EXPECT_NEAR(found.markers[i].side(), truth->side, 2.0) << truth->id;
      }
    }
  }
}

// Catches gray taken with the red and blue channels swapped: the marker's cells are dark blue
// and red, which differ in true gray (11 against 76) but not in swapped gray (29 both).
TEST(MarkerDetector, TakesGrayFromBlueGreenRedBytes) {
  const auto frame =
      frameWith({{.id = 57, .side = 120, .dark = {97, 0, 0}, .light = {0, 0, 255}}}, {0, 0, 255});
  const cv::Mat bgr(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(frame.data()));
  cv::Mat swapped;
  cv::cvtColor(bgr, swapped, cv::COLOR_RGB2GRAY);
  MarkerDetector detector;
  ASSERT_TRUE(detector.detectGray(swapped).empty()) << "the picture must hide the marker";
  EXPECT_EQ(detectIn(detector, frame).ids, std::vector<int>{57});
}

// Catches grain, static and black no-signal pictures read as markers (false gate passages):
// none of these frames may give an id.
TEST(MarkerDetector, NoiseOnlyFramesGiveNoId) {
  MarkerDetector detector;
  cv::Mat scene(kHeight, kWidth, CV_8UC3, cv::Scalar(170, 150, 130));
  scene(cv::Rect(0, 240, kWidth, 240)).setTo(cv::Scalar(60, 120, 70));
  cv::rectangle(scene, cv::Rect(200, 150, 240, 200), cv::Scalar(40, 40, 200), 12);
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    cv::Mat snow(kHeight, kWidth, CV_8UC3);
    cv::RNG(seed).fill(snow, cv::RNG::UNIFORM, 0, 256);
    EXPECT_EQ(detectIn(detector, bytesOf(snow)).ids, std::vector<int>{}) << "static " << seed;
    for (const double sigma : {10.0, 25.0, 40.0})
      EXPECT_EQ(detectIn(detector, grainy(scene, sigma, seed)).ids, std::vector<int>{})
          << "grain " << sigma << " seed " << seed;
  }
  const std::vector<std::uint8_t> black(std::size_t(kWidth) * kHeight * 3, 0);
  EXPECT_EQ(detectIn(detector, black).ids, std::vector<int>{});
}

// Catches the heavy-grain path losing a marker that is plainly there.
TEST(MarkerDetector, ReadsAClearMarkerThroughHeavyGrain) {
  const auto frame = frameWith({{.id = 20, .side = 90}});
  const cv::Mat bgr(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(frame.data()));
  MarkerDetector detector;
  EXPECT_EQ(detectIn(detector, grainy(bgr, 20, 7)).ids, std::vector<int>{20});
}

// Catches heavy analog grain over a plain scene taken for a lost signal: pixels two rows apart
// differ there almost as in static, and a marker in it went unread (the test looks at the
// picture's central half; the marker lies outside it). Static itself (from the faintest snow up)
// must still count as no signal.
TEST(MarkerDetector, HeavyGrainIsNoLostSignal) {
  const auto frame = frameWith({{.id = 44, .centre = {100, 90}, .side = 60}});
  const cv::Mat bgr(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(frame.data()));
  for (const double sigma : {12.0, 15.0, 18.0}) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      const std::vector<std::uint8_t> noisy = grainy(bgr, sigma, seed);
      const cv::Mat noisyBgr(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(noisy.data()));
      cv::Mat gray;
      cv::cvtColor(noisyBgr, gray, cv::COLOR_BGR2GRAY);
      EXPECT_FALSE(measurePictureNoise(gray).noSignal) << "grain " << sigma << " seed " << seed;
      MarkerDetector detector;
      EXPECT_EQ(detectIn(detector, noisy).ids, std::vector<int>{44})
          << "grain " << sigma << " seed " << seed;
    }
  }
  for (const double sigma : {40.0, 80.0}) {
    cv::Mat snow(kHeight, kWidth / 2, CV_8UC1);
    cv::RNG(std::uint64_t(sigma)).fill(snow, cv::RNG::NORMAL, 120, sigma);
    cv::resize(snow, snow, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_NEAREST);
    EXPECT_TRUE(measurePictureNoise(snow).noSignal) << "static " << sigma;
  }
}

// Catches a buffer read past its end or a frame size trusted blindly: a buffer whose byte count
// is not width × height × 3 is refused with an error, and nothing is read from it (each buffer
// holds exactly its byte count, so a sanitizer build catches a read past it).
TEST(MarkerDetector, RefusesBuffersOfTheWrongSize) {
  struct Case {
    const char* name;
    int width, height;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"one byte short", kWidth, kHeight, std::size_t(kWidth) * kHeight * 3 - 1},
      {"one byte long", kWidth, kHeight, std::size_t(kWidth) * kHeight * 3 + 1},
      {"smaller frame than it says", kWidth, kHeight, 320 * 240 * 3},
      {"empty", kWidth, kHeight, 0},
      {"zero width", 0, kHeight, 0},
      {"negative height", kWidth, -480, std::size_t(kWidth) * 480 * 3},
      {"product overflows int", 100000, 100000, 3},
  };
  MarkerDetector detector;
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes(c.bytes, 0);
    const MarkerDetection result = detectIn(detector, bytes, c.width, c.height);
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_TRUE(result.ids.empty()) << c.name;
  }
  // Another size is fine when the bytes match it.
  const std::vector<std::uint8_t> small(320 * 240 * 3, 90);
  EXPECT_TRUE(detectIn(detector, small, 320, 240).ok());
}

// Catches the reference set-up broken (the benchmark would compare against nothing).
TEST(MarkerDetector, ReferenceSetupReadsAClearMarker) {
  MarkerDetector reference(DetectorSetup::reference);
  EXPECT_EQ(detectIn(reference, frameWith({{.id = 73, .side = 80}})).ids, std::vector<int>{73});
}
