#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "camhive/plugin/camera_manager.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "camhive/support/log_recorder.h"

namespace camhive {
namespace {

struct Detection {
  int id = -1;
  double side = 0;  // pixels
};

// The first marker ArUco detection finds in a 640 × 480 BGR frame, as the camera view runs it.
std::optional<Detection> detect(const std::vector<std::uint8_t>& bgr) {
  static const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100);
  static const cv::Ptr<cv::aruco::DetectorParameters> parameters =
      cv::aruco::DetectorParameters::create();
  const cv::Mat frame(480, 640, CV_8UC3, const_cast<std::uint8_t*>(bgr.data()));
  cv::Mat grey;
  cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
  std::vector<int> ids;
  std::vector<std::vector<cv::Point2f>> corners;
  cv::aruco::detectMarkers(grey, dictionary, corners, ids, parameters);
  if (ids.empty()) return std::nullopt;
  return Detection{ids[0], cv::norm(corners[0][0] - corners[0][1])};
}

// FNV-1a over a delivered picture, to compare runs.
std::uint64_t hashOf(const BgraImage& image) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.data + std::size_t(y) * image.stride;
    for (int x = 0; x < image.width * 4; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

SyntheticOptions manual(int cameras, std::uint64_t seed = 1) {
  SyntheticOptions options;
  options.cameras = cameras;
  options.seed = seed;
  options.manualClock = true;
  return options;
}

// Hashes of the first `frames` pictures of camera `index`.
std::vector<std::uint64_t> run(const SyntheticOptions& options, int index, int frames) {
  SyntheticBackend backend(options);
  std::string error;
  auto device = backend.open(index, error);
  std::vector<std::uint64_t> hashes;
  device->start([&](const BgraImage& image) { hashes.push_back(hashOf(image)); }, error);
  for (int i = 0; i < frames; ++i) backend.step(index);
  return hashes;
}

// Catches a run that depends on anything but its seed (so tests could not count gates), seeds
// that make no difference, and cameras that all fly the same flight.
TEST(SyntheticCameraTest, ARunIsDeterminedByItsSeed) {
  SyntheticOptions options = manual(2, 7);
  options.analogNoise = options.motionBlur = true;
  const auto first = run(options, 0, 30);
  ASSERT_EQ(first.size(), 30u);
  EXPECT_EQ(run(options, 0, 30), first);
  options.seed = 8;
  EXPECT_NE(run(options, 0, 30), first);

  SyntheticBackend backend(manual(2, 7));
  EXPECT_NE(backend.camera(0).plan().leg(6).startFrame, backend.camera(1).plan().leg(6).startFrame);
  EXPECT_EQ(backend.listDevices(),
            (std::vector<std::string>{"Synthetic Camera 1", "Synthetic Camera 2"}));
}

// Catches markers that ArUco detection cannot read in the application's 640 × 480 frames (with
// noise and blur on), gates shown out of order, a marker that does not grow as its gate comes
// closer, and a lost signal that still shows its gate.
TEST(SyntheticCameraTest, ShowsTheGatesOfTheFlightInOrder) {
  SyntheticOptions options = manual(1);
  options.analogNoise = options.motionBlur = true;
  options.noSignalChance = 0.3;
  auto backend = std::make_shared<SyntheticBackend>(options);
  CameraManager manager(backend, [](const std::string&) {});
  ASSERT_TRUE(manager.open(0, 0, {1280, 720}));
  const FlightPlan& plan = backend->camera(0).plan();

  constexpr int kCheckedLegs = 8;
  std::vector<int> expected;
  bool lostSignal = false;
  for (int k = 0; k < kCheckedLegs; ++k) {
    const FlightLeg leg = plan.leg(k);
    lostSignal |= leg.noSignal;
    if (!leg.noSignal) expected.push_back(options.gates[std::size_t(leg.gateIndex)].markerId);
  }
  ASSERT_TRUE(lostSignal) << "pick a seed whose first legs include a lost signal";

  std::vector<int> shown;
  std::vector<std::vector<double>> sides(kCheckedLegs);
  for (std::int64_t frame = 0; frame < plan.leg(kCheckedLegs).startFrame; ++frame) {
    ASSERT_TRUE(backend->step(0));
    if (frame % 2) continue;  // every second frame is plenty and halves the run time
    const std::optional<Detection> seen = detect(*manager.captureFrame(0)->rgbData);
    const CameraView view = plan.view(frame);
    if (!seen) continue;
    ASSERT_TRUE(view.gateAhead && !view.leg.noSignal) << "marker " << seen->id << " at " << frame;
    ASSERT_EQ(seen->id, options.gates[std::size_t(view.leg.gateIndex)].markerId) << frame;
    if (shown.empty() || shown.back() != seen->id) shown.push_back(seen->id);
    sides[std::size_t(view.leg.index)].push_back(seen->side);
  }
  EXPECT_EQ(shown, expected);
  for (int k = 0; k < kCheckedLegs; ++k) {
    if (sides[std::size_t(k)].empty()) continue;
    EXPECT_GT(sides[std::size_t(k)].size(), 10u) << "leg " << k;
    EXPECT_GT(sides[std::size_t(k)].back(), 3 * sides[std::size_t(k)].front()) << "leg " << k;
  }
}

// Catches a custom gate list ignored in favour of the default one.
TEST(SyntheticCameraTest, FliesTheConfiguredGates) {
  SyntheticOptions options = manual(1, 3);
  options.gates = {{"start", 5}, {"finish", 99}};
  options.formats = {{640, 480, kSyntheticFourcc}};
  auto backend = std::make_shared<SyntheticBackend>(options);
  CameraManager manager(backend, [](const std::string&) {});
  ASSERT_TRUE(manager.open(0, 0, {1280, 720}));
  std::vector<int> shown;
  for (std::int64_t f = 0; f < backend->camera(0).plan().leg(3).startFrame; ++f) {
    backend->step(0);
    const auto seen = detect(*manager.captureFrame(0)->rgbData);
    if (seen && (shown.empty() || shown.back() != seen->id)) shown.push_back(seen->id);
  }
  EXPECT_EQ(shown, (std::vector<int>{5, 99, 5}));
}

// Catches a camera opened by two sessions at once, or not free again once its session ends.
TEST(SyntheticCameraTest, OneSessionAtATime) {
  SyntheticBackend backend(manual(1));
  std::string error;
  auto first = backend.open(0, error);
  ASSERT_TRUE(first);
  EXPECT_FALSE(backend.open(0, error));
  EXPECT_EQ(error, "Device or resource busy");
  first.reset();
  EXPECT_TRUE(backend.open(0, error));
  EXPECT_FALSE(backend.open(1, error));
}

// Catches a format switch that does not change the delivered size, or an unknown format taken.
TEST(SyntheticCameraTest, DeliversTheActiveFormat) {
  SyntheticBackend backend(manual(1));
  std::string error;
  auto device = backend.open(0, error);
  std::vector<std::pair<int, int>> sizes;
  ASSERT_TRUE(device->start(
      [&](const BgraImage& image) { sizes.emplace_back(image.width, image.height); }, error));
  backend.step(0);
  EXPECT_FALSE(device->setFormat({800, 600, kSyntheticFourcc}, error));
  ASSERT_TRUE(device->setFormat({640, 480, kSyntheticFourcc}, error));
  backend.step(0);
  device->stop();
  EXPECT_FALSE(backend.step(0));
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1280, 720}, {640, 480}}));
}

// Catches a real-time camera that never delivers on its own thread, or delivers after stop.
TEST(SyntheticCameraTest, RealTimeCameraStreamsUntilStopped) {
  SyntheticOptions options;
  options.cameras = 1;
  options.formats = {{320, 240, kSyntheticFourcc}};
  SyntheticBackend backend(options);
  std::string error;
  auto device = backend.open(0, error);
  std::mutex mutex;
  std::condition_variable arrived;
  int frames = 0;
  bool stopped = false, lateFrame = false;
  const auto caller = std::this_thread::get_id();
  bool onCaller = false;
  ASSERT_TRUE(device->start(
      [&](const BgraImage&) {
        std::lock_guard lock(mutex);
        lateFrame |= stopped;
        onCaller |= std::this_thread::get_id() == caller;
        ++frames;
        arrived.notify_all();
      },
      error));
  {
    // The limit only guards against a hang.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20), [&] { return frames >= 3; }));
  }
  device->stop();
  {
    std::lock_guard lock(mutex);
    stopped = true;
  }
  EXPECT_FALSE(backend.step(0));
  std::lock_guard lock(mutex);
  EXPECT_FALSE(lateFrame);
  EXPECT_FALSE(onCaller);
}

// Catches an exception on the way of one frame (memory running out, a consumer that throws)
// ending the capture thread and with it the program, a frame so lost without a word, or the
// frames after it not coming.
TEST(SyntheticCameraTest, AFrameThatThrowsIsDroppedAndReportedAndStreamingGoesOn) {
  {
    testing::LogRecorder log;
    SyntheticOptions options = manual(1);
    options.formats = {{320, 240, kSyntheticFourcc}};
    options.log = log.sink();
    SyntheticBackend backend(options);
    std::string error;
    auto device = backend.open(0, error);
    ASSERT_TRUE(device) << error;
    std::vector<std::int64_t> taken;
    ASSERT_TRUE(device->start(
        [&](const BgraImage& image) {
          if (image.sequence == 1) throw std::runtime_error("consumer broke");
          if (image.sequence == 3) throw 42;
          taken.push_back(image.sequence);
        },
        error));
    for (int i = 0; i < 5; ++i) {
      bool stepped = false;
      EXPECT_NO_THROW(stepped = backend.step(0)) << "step " << i;
      EXPECT_TRUE(stepped) << "step " << i;
    }
    device->stop();
    EXPECT_EQ(taken, (std::vector<std::int64_t>{0, 2, 4}));
    EXPECT_TRUE(
        log.contains("'Synthetic Camera 1' dropped a frame (exception: consumer broke); "
                     "1 dropped so far"));
  }
  {
    // On the camera's own thread, a frame that throws would end the test program.
    testing::LogRecorder log;
    SyntheticOptions options;
    options.cameras = 1;
    options.formats = {{320, 240, kSyntheticFourcc}};
    options.log = log.sink();
    SyntheticBackend backend(options);
    std::string error;
    auto device = backend.open(0, error);
    ASSERT_TRUE(device) << error;
    ASSERT_TRUE(
        device->start([](const BgraImage&) { throw std::runtime_error("consumer broke"); }, error));
    EXPECT_TRUE(log.waitFor("10 dropped so far"));
    device->stop();
  }
}

}  // namespace
}  // namespace camhive
