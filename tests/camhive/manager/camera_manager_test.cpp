#include "camhive/plugin/camera_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "camhive/support/fake_backend.h"
#include "camhive/support/frame_checks.h"
#include "camhive/support/log_recorder.h"

namespace camhive {
namespace {

using testing::FakeBackend;
using testing::FakeCamera;

constexpr std::uint32_t kYuyv = 0x56595559;
constexpr std::uint32_t kMjpg = 0x47504A4D;
const std::uint8_t kRed[3] = {0, 0, 200};
const std::uint8_t kBlue[3] = {200, 0, 0};

class CameraManagerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeCamera> addCamera(std::string name, std::vector<PixelFormat> formats,
                                        FakeCamera::Paint paint = testing::quadrants()) {
    const PixelFormat current = formats.front();
    return backend_->add(std::make_shared<FakeCamera>(std::move(name), std::move(formats), current,
                                                      std::move(paint)));
  }
  std::shared_ptr<FakeCamera> addHd(std::string name, const std::uint8_t* colour) {
    return addCamera(std::move(name), {{1280, 720, kYuyv}},
                     testing::solid(colour[0], colour[1], colour[2]));
  }
  bool open(int index, int camNum) { return manager_->open(index, camNum, {1280, 720}); }
  const std::vector<std::uint8_t>& bytes(const std::optional<FrameData>& frame) {
    return *frame->rgbData;
  }

  testing::LogRecorder log_;
  std::shared_ptr<FakeBackend> backend_ = std::make_shared<FakeBackend>();
  std::unique_ptr<CameraManager> manager_ = std::make_unique<CameraManager>(backend_, log_.sink());
};

struct FitCase {
  const char* name;
  int width, height;
  FitRect rect;
};

class CameraManagerFitTest : public CameraManagerTest,
                             public ::testing::WithParamInterface<FitCase> {};

// Catches a frame that is not fitted and centred on black (16:9 rows 0–59 and 420–479 black,
// square picture in columns 80–559, 4:3 filling everything), or that is flipped or has its
// channels swapped.
TEST_P(CameraManagerFitTest, FitsThePictureCentredOnBlack) {
  const FitCase& c = GetParam();
  auto camera = addCamera("cam", {{c.width, c.height, kYuyv}});
  ASSERT_TRUE(open(0, 0));
  ASSERT_TRUE(camera->emit());
  const auto frame = manager_->captureFrame(0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  EXPECT_TRUE(testing::fittedAs(bytes(frame), c.rect, testing::quadrantsIn(c.rect)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraManagerFitTest,
                         ::testing::Values(FitCase{"fullHd", 1920, 1080, {0, 60, 640, 360}},
                                           FitCase{"hd", 1280, 720, {0, 60, 640, 360}},
                                           FitCase{"square", 720, 720, {80, 0, 480, 480}},
                                           FitCase{"wxga", 1280, 800, {0, 40, 640, 400}},
                                           FitCase{"vga", 640, 480, {0, 0, 640, 480}},
                                           FitCase{"xga", 1024, 768, {0, 0, 640, 480}},
                                           FitCase{"qvga", 320, 240, {0, 0, 640, 480}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Catches an out-of-range index touching a device or leaving an entry behind.
TEST_F(CameraManagerTest, OpenOutOfRangeFailsAndChangesNothing) {
  auto a = addHd("a", kRed);
  auto b = addHd("b", kBlue);
  for (int index : {2, -1, 100}) {
    EXPECT_FALSE(open(index, 0)) << index;
    EXPECT_TRUE(log_.contains("❌ Camera index out of range: " + std::to_string(index)));
  }
  EXPECT_FALSE(a->held());
  EXPECT_FALSE(b->held());
  EXPECT_FALSE(manager_->captureFrame(0));
  EXPECT_TRUE(manager_->listSupportedResolutions(0).empty());
}

// Catches refusing a camera without 1280 × 720, or changing its format anyway.
TEST_F(CameraManagerTest, WithoutTheRequestedSizeOpensInTheCurrentFormat) {
  auto camera = addCamera("cam", {{800, 600, kYuyv}, {640, 480, kYuyv}});
  ASSERT_TRUE(open(0, 4));
  EXPECT_TRUE(log_.contains("⚠️ Warning: Resolution 1280x720 not supported. Using default."));
  EXPECT_EQ(camera->setFormatCalls(), 0);
  EXPECT_EQ(camera->current(), (PixelFormat{800, 600, kYuyv}));
  ASSERT_TRUE(camera->emit());
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(4)), {0, 0, 640, 480},
                                testing::quadrantsIn({0, 0, 640, 480})));
  EXPECT_TRUE(log_.contains("✅ Camera opened: camNum=4, device='cam', index=0"));
}

// Catches picking a later or inexact format instead of the first of exactly 1280 × 720.
TEST_F(CameraManagerTest, OpenSelectsTheFirstFormatOfExactlyTheRequestedSize) {
  auto camera = addCamera(
      "cam", {{640, 480, kYuyv}, {1280, 720, kMjpg}, {1280, 720, kYuyv}, {1280, 721, kYuyv}});
  ASSERT_TRUE(open(0, 3));
  EXPECT_EQ(camera->current(), (PixelFormat{1280, 720, kMjpg}));
  EXPECT_TRUE(log_.contains("✅ Resolution set to 1280x720 for camNum: 3"));
}

// Catches a failed open that leaves an entry, a running stream or a held device behind.
TEST_F(CameraManagerTest, FailedOpenLeavesNothingBehind) {
  auto busy = addHd("busy", kRed);
  auto broken = addHd("broken", kBlue);
  auto locked = addHd("locked", kBlue);
  broken->failStart = true;
  locked->failSetFormat = true;

  ASSERT_TRUE(open(0, 1));
  EXPECT_FALSE(open(0, 2));
  EXPECT_TRUE(log_.contains("❌ Error opening camera 2: Device or resource busy"));
  EXPECT_FALSE(open(1, 2));
  EXPECT_TRUE(log_.contains("❌ Error opening camera 2: cannot stream"));
  EXPECT_FALSE(open(2, 2));
  EXPECT_TRUE(log_.contains("❌ Error opening camera 2: configuration locked"));

  EXPECT_FALSE(broken->held());
  EXPECT_FALSE(locked->held());
  EXPECT_TRUE(manager_->listSupportedResolutions(2).empty());
  EXPECT_TRUE(busy->streaming());
}

// Catches a frame fetched before the first conversion, a fetch that consumes the frame, a
// frame that survives release, and an in-flight frame stored after release.
TEST_F(CameraManagerTest, FrameLifecycle) {
  auto camera = addHd("cam", kRed);
  ASSERT_TRUE(open(0, 0));
  EXPECT_FALSE(manager_->captureFrame(0));

  ASSERT_TRUE(camera->emit());
  const auto first = manager_->captureFrame(0);
  const auto again = manager_->captureFrame(0);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->rgbData, again->rgbData);  // the same stored bytes, not consumed

  ASSERT_TRUE(camera->emit());
  const auto second = manager_->captureFrame(0);
  EXPECT_NE(second->rgbData, first->rgbData);
  EXPECT_TRUE(testing::fittedAs(*first->rgbData, {0, 60, 640, 360}, testing::solidIn(kRed)));

  manager_->release(0);
  EXPECT_TRUE(log_.contains("✅ Camera 0 released."));
  EXPECT_FALSE(manager_->captureFrame(0));
  EXPECT_FALSE(camera->streaming());
  camera->emitStale();
  EXPECT_FALSE(manager_->captureFrame(0));
}

// Catches frames without a capture instant or a frame number: a device that stamps none is
// stamped on arrival on the monotonic clock, and frames are numbered per session, so a reader
// sees from gaps the frames it never fetched.
TEST_F(CameraManagerTest, FramesCarryTheirCaptureInstantAndNumber) {
  auto camera = addHd("cam", kRed);
  ASSERT_TRUE(open(0, 0));
  const engine::SteadyTime before = engine::steadyClockNow();
  ASSERT_TRUE(camera->emit());
  const engine::SteadyTime after = engine::steadyClockNow();
  const auto first = manager_->captureFrame(0);
  ASSERT_TRUE(first);
  EXPECT_GE(first->captureTime, before);
  EXPECT_LE(first->captureTime, after);
  EXPECT_EQ(first->sequence, 0);
  ASSERT_TRUE(camera->emit());
  ASSERT_TRUE(camera->emit());
  EXPECT_EQ(manager_->captureFrame(0)->sequence, 2) << "frame 1 was never fetched";
}

// Catches a late release from a closed view stopping the camera a newer view opened under the
// same number.
TEST_F(CameraManagerTest, ATokenedReleaseLetsGoOnlyOfItsOwnOpen) {
  auto camera = addHd("cam", kRed);
  ASSERT_TRUE(manager_->open(0, 0, {1280, 720}, 7));  // the newer view's open
  manager_->release(0, 5);                            // the older view's late release
  EXPECT_TRUE(log_.contains("⚠️ Camera 0 runs a newer open; release ignored."));
  EXPECT_TRUE(camera->streaming());
  manager_->release(0, 7);
  EXPECT_FALSE(camera->streaming());
}

// Catches release of an unknown number disturbing the cameras that are open.
TEST_F(CameraManagerTest, ReleaseOfAnUnknownNumberOnlyWarns) {
  auto camera = addHd("cam", kRed);
  ASSERT_TRUE(open(0, 1));
  ASSERT_TRUE(camera->emit());
  manager_->release(9);
  EXPECT_TRUE(log_.contains("⚠️ Camera 9 already released or not found."));
  EXPECT_TRUE(camera->streaming());
  EXPECT_TRUE(manager_->captureFrame(1));
}

// Catches frames of one camera stored under another camera's number.
TEST_F(CameraManagerTest, TwoCamerasNeverMixFrames) {
  auto red = addHd("red", kRed);
  auto blue = addHd("blue", kBlue);
  ASSERT_TRUE(open(0, 1));
  ASSERT_TRUE(open(1, 2));

  ASSERT_TRUE(blue->emit());
  EXPECT_FALSE(manager_->captureFrame(1));
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(2)), {0, 60, 640, 360},
                                testing::solidIn(kBlue)));
  ASSERT_TRUE(red->emit());
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(1)), {0, 60, 640, 360},
                                testing::solidIn(kRed)));
  EXPECT_EQ(manager_->captureFrame(2)->rgbData, manager_->captureFrame(2)->rgbData);
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(2)), {0, 60, 640, 360},
                                testing::solidIn(kBlue)));
}

// Catches a switch to another device that stops the earlier one before the new one streams, or
// that leaves the earlier session running unseen and holding its device (switching back to that
// device fails), or lets its late frames land in the new session.
TEST_F(CameraManagerTest, SwitchingDevicesUnderOneNumberReplacesTheEarlierSession) {
  auto red = addHd("red", kRed);
  auto blue = addHd("blue", kBlue);
  ASSERT_TRUE(open(0, 0));
  ASSERT_TRUE(red->emit());

  bool redStreamedWhileBlueStarted = false;
  blue->onStart = [&] { redStreamedWhileBlueStarted = red->streaming(); };
  ASSERT_TRUE(open(1, 0));
  blue->onStart = nullptr;
  EXPECT_TRUE(redStreamedWhileBlueStarted) << "the earlier device stops only once the new one runs";
  EXPECT_EQ(red->stops(), 1);
  EXPECT_FALSE(red->held());
  EXPECT_TRUE(log_.contains("✅ Camera 0 released."));
  EXPECT_FALSE(manager_->captureFrame(0));  // the earlier session's frame went with it
  red->emitStale();
  EXPECT_FALSE(manager_->captureFrame(0));
  ASSERT_TRUE(blue->emit());
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(0)), {0, 60, 640, 360},
                                testing::solidIn(kBlue)));

  ASSERT_TRUE(open(0, 0));  // cycling back to the first device
  EXPECT_FALSE(blue->held());
  ASSERT_TRUE(red->emit());
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(0)), {0, 60, 640, 360},
                                testing::solidIn(kRed)));
}

// Catches a switch to another device that loses the working camera when the new device is
// refused (busy, cannot stream, format locked): the number must keep its camera, frame and all.
TEST_F(CameraManagerTest, FailedSwitchToAnotherDeviceKeepsTheWorkingCamera) {
  auto red = addHd("red", kRed);
  auto busy = addHd("busy", kBlue);
  auto broken = addHd("broken", kBlue);
  auto locked = addHd("locked", kBlue);
  broken->failStart = true;
  locked->failSetFormat = true;
  ASSERT_TRUE(open(1, 9));  // another number holds "busy"
  ASSERT_TRUE(open(0, 0));
  ASSERT_TRUE(red->emit());
  const auto before = manager_->captureFrame(0);

  for (int index : {1, 2, 3}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(open(index, 0));
    EXPECT_TRUE(red->streaming());
    EXPECT_EQ(red->stops(), 0);
    ASSERT_TRUE(manager_->captureFrame(0));
    EXPECT_EQ(manager_->captureFrame(0)->rgbData, before->rgbData);
    EXPECT_EQ(manager_->listSupportedResolutions(0), red->formats());
  }
  EXPECT_FALSE(log_.contains("✅ Camera 0 released."));
  EXPECT_FALSE(broken->held());
  EXPECT_FALSE(locked->held());
  ASSERT_TRUE(red->emit());
  EXPECT_NE(manager_->captureFrame(0)->rgbData, before->rgbData);
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(0)), {0, 60, 640, 360},
                                testing::solidIn(kRed)));
}

// Catches a failed re-open of the device the number already streams from that leaves the number
// without a camera: the device comes back in its earlier format, with its last frame kept.
TEST_F(CameraManagerTest, FailedReopenOfTheSameDeviceKeepsTheCamera) {
  auto camera = addCamera("cam", {{1280, 720, kYuyv}, {720, 720, kMjpg}});
  ASSERT_TRUE(open(0, 0));
  ASSERT_TRUE(manager_->setResolution(720, 720, 0));
  ASSERT_TRUE(camera->emit());
  const auto before = manager_->captureFrame(0);

  camera->failNextStarts = 1;
  EXPECT_FALSE(open(0, 0));
  EXPECT_TRUE(log_.contains("❌ Error opening camera 0: cannot stream"));
  EXPECT_TRUE(camera->streaming());
  EXPECT_TRUE(camera->held());
  EXPECT_EQ(camera->current(), (PixelFormat{720, 720, kMjpg}));
  ASSERT_TRUE(manager_->captureFrame(0));
  EXPECT_EQ(manager_->captureFrame(0)->rgbData, before->rgbData);
  ASSERT_TRUE(camera->emit());
  EXPECT_NE(manager_->captureFrame(0)->rgbData, before->rgbData);
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(0)), {80, 0, 480, 480},
                                testing::quadrantsIn({80, 0, 480, 480})));

  // A re-open that works restarts the device in the asked format, as a fresh session.
  const int stopsBefore = camera->stops();
  ASSERT_TRUE(open(0, 0));
  EXPECT_EQ(camera->stops(), stopsBefore + 1);
  EXPECT_EQ(camera->current(), (PixelFormat{1280, 720, kYuyv}));
  EXPECT_FALSE(manager_->captureFrame(0));
  ASSERT_TRUE(camera->emit());
  EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(0)), {0, 60, 640, 360},
                                testing::quadrantsIn({0, 60, 640, 360})));
}

// Catches a resolution change that is not exact, ignores unknown numbers, or alters the size of
// the delivered frames.
TEST_F(CameraManagerTest, SetResolutionSwitchesOnlyToAnOfferedSize) {
  auto camera = addCamera("cam", {{1280, 720, kYuyv}, {720, 720, kMjpg}});
  EXPECT_FALSE(manager_->setResolution(720, 720, 5));
  EXPECT_TRUE(log_.contains("❌ Camera 5 not found for resolution change."));

  ASSERT_TRUE(open(0, 5));
  EXPECT_FALSE(manager_->setResolution(800, 600, 5));
  EXPECT_TRUE(log_.contains("❌ Resolution 800x600 not supported by device."));
  EXPECT_EQ(camera->current(), (PixelFormat{1280, 720, kYuyv}));

  EXPECT_TRUE(manager_->setResolution(720, 720, 5));
  EXPECT_EQ(camera->current(), (PixelFormat{720, 720, kMjpg}));
  ASSERT_TRUE(camera->emit());
  const auto frame = manager_->captureFrame(5);
  EXPECT_EQ(frame->width, 640);
  EXPECT_TRUE(
      testing::fittedAs(bytes(frame), {80, 0, 480, 480}, testing::quadrantsIn({80, 0, 480, 480})));

  camera->failSetFormat = true;
  EXPECT_FALSE(manager_->setResolution(1280, 720, 5));
  EXPECT_TRUE(log_.contains("❌ Error setting resolution: configuration locked"));
}

// Catches formats reordered, de-duplicated, or listed for a number that is not open.
TEST_F(CameraManagerTest, ListsTheDeviceFormatsAsTheDeviceReportsThem) {
  const std::vector<PixelFormat> formats = {
      {1280, 720, kMjpg}, {640, 480, kYuyv}, {1280, 720, kMjpg}, {1920, 1080, kYuyv}};
  addCamera("cam", formats);
  EXPECT_TRUE(manager_->listSupportedResolutions(0).empty());
  ASSERT_TRUE(open(0, 0));
  EXPECT_EQ(manager_->listSupportedResolutions(0), formats);
  manager_->release(0);
  EXPECT_TRUE(manager_->listSupportedResolutions(0).empty());
}

// Catches stopping or reconfiguring a device while holding the camera table's lock: its capture
// thread may be waiting for that lock, so the stop would never finish.
TEST_F(CameraManagerTest, DevicesAreStoppedAndReconfiguredOutsideTheTableLock) {
  auto red = addCamera("red", {{1280, 720, kYuyv}, {640, 480, kYuyv}});
  auto blue = addHd("blue", kBlue);
  std::vector<bool> readable;
  std::vector<std::thread> readers;
  red->onControl = [&] {
    // Another thread must be able to read the table right now. The limit only turns a
    // deadlock into a failure.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    readers.emplace_back([this, done] {
      manager_->captureFrame(7);
      done->set_value();
    });
    readable.push_back(finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
  };
  ASSERT_TRUE(open(0, 0));
  EXPECT_TRUE(manager_->setResolution(640, 480, 0));  // reconfigure
  ASSERT_TRUE(open(1, 0));                            // re-open stops the earlier session
  ASSERT_TRUE(open(0, 1));
  manager_->release(1);  // release
  for (auto& t : readers) t.join();
  ASSERT_GE(readable.size(), 3u);
  for (bool r : readable) EXPECT_TRUE(r);
}

// Catches data races and crossed frames when cameras deliver on their own threads while the
// table is read and changed (run under ThreadSanitizer).
TEST_F(CameraManagerTest, CamerasDeliverInParallelWithReaders) {
  const std::uint8_t colours[3][3] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
  std::vector<std::shared_ptr<FakeCamera>> cameras;
  for (int i = 0; i < 3; ++i) {
    cameras.push_back(addCamera("cam" + std::to_string(i), {{640, 480, kYuyv}},
                                testing::solid(colours[i][0], colours[i][1], colours[i][2])));
    ASSERT_TRUE(open(i, 10 + i));
  }
  std::atomic<int> running{3};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 40; ++n) cameras[std::size_t(i)]->emit();
      --running;
    });
  }
  while (running > 0) {
    for (int i = 0; i < 3; ++i) {
      if (const auto frame = manager_->captureFrame(10 + i)) {
        ASSERT_TRUE(
            testing::fittedAs(*frame->rgbData, {0, 0, 640, 480}, testing::solidIn(colours[i])));
      }
    }
    manager_->release(99);
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(testing::fittedAs(bytes(manager_->captureFrame(10 + i)), {0, 0, 640, 480},
                                  testing::solidIn(colours[i])));
}

}  // namespace
}  // namespace camhive
