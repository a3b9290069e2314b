#include "camhive/plugin/v4l2/v4l2_backend.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>

#include "camhive/plugin/camera_manager.h"
#include "camhive/plugin/v4l2/pixel_converter.h"
#include "camhive/plugin/v4l2/v4l2_stream.h"
#include "camhive/support/frame_checks.h"
#include "camhive/support/log_recorder.h"
#include "fake_v4l2.h"

namespace camhive {
namespace {

using testing::FakeEvent;
using testing::FakeFormat;
using testing::FakeNode;
using testing::FakeV4l2;

FakeNode camera(std::string path, std::string card, std::vector<FakeFormat> formats) {
  FakeNode node;
  node.path = std::move(path);
  node.card = std::move(card);
  node.formats = std::move(formats);
  return node;
}

FakeNode hdYuyvCamera(std::string path = "/dev/video0", std::string card = "USB Camera") {
  return camera(std::move(path), std::move(card),
                {{V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}}, {}}});
}

// A YUYV picture of `width` × `height` (rows `stride` bytes apart) in one colour.
std::vector<std::uint8_t> yuyv(int width, int height, int stride, std::uint8_t y, std::uint8_t u,
                               std::uint8_t v) {
  std::vector<std::uint8_t> bytes(std::size_t(stride) * height, 0x55);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; x += 2) {
      std::uint8_t* p = &bytes[std::size_t(row) * stride + std::size_t(x) * 2];
      p[0] = y, p[1] = u, p[2] = y, p[3] = v;
    }
  return bytes;
}

// A JPEG of `width` × `height` in one colour (blue, green, red).
std::vector<std::uint8_t> jpeg(int width, int height, const std::uint8_t* bgr) {
  std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < bgra.size(); i += 4)
    bgra[i] = bgr[0], bgra[i + 1] = bgr[1], bgra[i + 2] = bgr[2], bgra[i + 3] = 255;
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, bgra.data(), width, width * 4, height, TJPF_BGRA, &out, &size, TJSAMP_444, 95,
              0);
  std::vector<std::uint8_t> bytes(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

class V4l2Test : public ::testing::Test {
 protected:
  // A stream on the first node, driven one step at a time on the test thread.
  std::unique_ptr<V4l2Stream> startStream(std::uint32_t fourcc, int width, int height, int stride) {
    fd_ = fake_->open(fake_->videoNodes().front(), 0);
    std::string error;
    auto stream =
        V4l2Stream::start(fake_, fd_, {width, height, fourcc, stride}, "Cam", log_.sink(), error);
    EXPECT_TRUE(stream) << error;
    return stream;
  }
  // Records every delivered picture (as BGRA bytes).
  FrameCallback recorder() {
    return [this](const BgraImage& image) {
      std::vector<std::uint8_t> copy;
      for (int y = 0; y < image.height; ++y)
        copy.insert(copy.end(), image.data + std::size_t(y) * image.stride,
                    image.data + std::size_t(y) * image.stride + std::size_t(image.width) * 4);
      delivered_.push_back(std::move(copy));
    };
  }

  testing::LogRecorder log_;
  std::shared_ptr<FakeV4l2> fake_ = std::make_shared<FakeV4l2>();
  int fd_ = -1;
  std::vector<std::vector<std::uint8_t>> delivered_;
};

// Catches unstable device order (video10 before video2) or non-video nodes taken for cameras.
TEST_F(V4l2Test, VideoNodesAreOrderedByNumber) {
  EXPECT_EQ(
      videoNodePaths({"video10", "video2", "vhci", "video0", "videofoo", "video1x", "video",
                      "media0", "video1"}),
      (std::vector<std::string>{"/dev/video0", "/dev/video1", "/dev/video2", "/dev/video10"}));
}

// Catches metadata, output-only and unconvertible nodes listed as cameras, or names not taken
// from the driver.
TEST_F(V4l2Test, ListsOnlyCaptureNodesWithConvertibleFormats) {
  FakeNode metadata = hdYuyvCamera("/dev/video1", "USB Camera");
  metadata.caps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  FakeNode output = hdYuyvCamera("/dev/video3", "Encoder");
  output.caps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
  fake_->addNode(hdYuyvCamera("/dev/video0", "USB Camera"));
  fake_->addNode(metadata);
  fake_->addNode(camera("/dev/video2", "H264 only", {{V4L2_PIX_FMT_H264, {{1920, 1080}}, {}}}));
  fake_->addNode(output);
  fake_->addNode(hdYuyvCamera("/dev/video4", "Gate Cam"));

  V4l2Backend backend(fake_, log_.sink());
  EXPECT_EQ(backend.listDevices(), (std::vector<std::string>{"USB Camera", "Gate Cam"}));
  std::string error;
  auto device = backend.open(1, error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(device->name(), "Gate Cam");
  EXPECT_FALSE(backend.open(2, error));
  device.reset();
  EXPECT_EQ(fake_->openDescriptors(), 0);
}

// Catches formats not enumerated as each pixel format × each of its sizes in device order, or
// a size range not offering the usual sizes.
TEST_F(V4l2Test, FormatsArePixelFormatsTimesFrameSizes) {
  v4l2_frmsize_stepwise range{};
  range.min_width = 320, range.max_width = 1280, range.step_width = 16;
  range.min_height = 240, range.max_height = 720, range.step_height = 8;
  fake_->addNode(camera("/dev/video0", "Cam",
                        {{V4L2_PIX_FMT_MJPEG, {{1280, 720}, {1920, 1080}}, {}},
                         {V4L2_PIX_FMT_H264, {{1920, 1080}}, {}},
                         {V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}}, {}}}));
  fake_->addNode(camera("/dev/video1", "Range", {{V4L2_PIX_FMT_YUYV, {}, range}}));
  V4l2Backend backend(fake_, log_.sink());
  std::string error;
  const auto fixed = backend.open(0, error);
  EXPECT_EQ(fixed->formats(), (std::vector<PixelFormat>{{1280, 720, V4L2_PIX_FMT_MJPEG},
                                                        {1920, 1080, V4L2_PIX_FMT_MJPEG},
                                                        {640, 480, V4L2_PIX_FMT_YUYV},
                                                        {1280, 720, V4L2_PIX_FMT_YUYV}}));
  const auto ranged = backend.open(1, error);
  EXPECT_EQ(ranged->formats(), (std::vector<PixelFormat>{{640, 480, V4L2_PIX_FMT_YUYV},
                                                         {800, 600, V4L2_PIX_FMT_YUYV},
                                                         {1280, 720, V4L2_PIX_FMT_YUYV},
                                                         {1280, 720, V4L2_PIX_FMT_YUYV}}));
}

struct YuyvCase {
  const char* name;
  std::uint8_t y, u, v;
  int b, g, r;
};

// Catches a wrong YUYV conversion (channel order, range, chroma pairing) or row stride ignored.
TEST_F(V4l2Test, ConvertsYuyvToBgra) {
  fake_->addNode(hdYuyvCamera());
  const YuyvCase cases[] = {{"black", 16, 128, 128, 0, 0, 0},
                            {"white", 235, 128, 128, 255, 255, 255},
                            {"red", 81, 90, 240, 0, 0, 255},
                            {"green", 145, 54, 34, 0, 255, 0},
                            {"blue", 41, 240, 110, 255, 0, 0}};
  auto stream = startStream(V4L2_PIX_FMT_YUYV, 6, 4, 16);  // 4 bytes of padding per row
  for (const YuyvCase& c : cases) {
    fake_->push(FakeEvent::frame(yuyv(6, 4, 16, c.y, c.u, c.v)));
    ASSERT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame) << c.name;
    const std::vector<std::uint8_t>& bgra = delivered_.back();
    ASSERT_EQ(bgra.size(), 6u * 4 * 4) << c.name;
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
      EXPECT_NEAR(bgra[i], c.b, 4) << c.name << " pixel " << i / 4;
      EXPECT_NEAR(bgra[i + 1], c.g, 4) << c.name << " pixel " << i / 4;
      EXPECT_NEAR(bgra[i + 2], c.r, 4) << c.name << " pixel " << i / 4;
    }
  }
}

// Catches a wrong MJPEG decode (channel order) and a corrupt JPEG crashing the stream instead
// of being dropped.
TEST_F(V4l2Test, DecodesMjpegToBgra) {
  fake_->addNode(camera("/dev/video0", "Cam", {{V4L2_PIX_FMT_MJPEG, {{32, 16}}, {}}}));
  const std::uint8_t colour[3] = {40, 120, 200};
  auto stream = startStream(V4L2_PIX_FMT_MJPEG, 32, 16, 0);
  fake_->push(FakeEvent::frame(jpeg(32, 16, colour)));
  ASSERT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  ASSERT_EQ(delivered_.size(), 1u);
  ASSERT_EQ(delivered_[0].size(), 32u * 16 * 4);
  for (std::size_t i = 0; i < delivered_[0].size(); i += 4) {
    EXPECT_NEAR(delivered_[0][i], colour[0], 3);
    EXPECT_NEAR(delivered_[0][i + 1], colour[1], 3);
    EXPECT_NEAR(delivered_[0][i + 2], colour[2], 3);
  }
  std::vector<std::uint8_t> garbage(500);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 37);
  fake_->push(FakeEvent::frame(garbage));
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  EXPECT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(fake_->count("QBUF"), 4 + 2);  // every dequeued buffer goes back
}

// Catches a truncated or error-flagged buffer being converted (reading past its data).
TEST_F(V4l2Test, DropsShortAndFlaggedBuffers) {
  fake_->addNode(hdYuyvCamera());
  auto stream = startStream(V4L2_PIX_FMT_YUYV, 64, 48, 128);
  std::vector<std::uint8_t> whole = yuyv(64, 48, 128, 235, 128, 128);
  fake_->push(FakeEvent::frame({whole.begin(), whole.begin() + 128 * 47}));
  fake_->push(FakeEvent::frame(whole, V4L2_BUF_FLAG_ERROR));
  fake_->push(FakeEvent::frame(whole));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  EXPECT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(fake_->count("QBUF"), 4 + 3);
}

// A `size`-byte MJPEG frame whose header claims `width` × `height`: a real small JPEG with its
// frame header rewritten, cut or padded to `size`.
std::vector<std::uint8_t> lyingJpeg(int width, int height, std::size_t size) {
  static const std::uint8_t kGrey[3] = {128, 128, 128};
  std::vector<std::uint8_t> bytes = jpeg(32, 16, kGrey);
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // start of frame: length, precision, h, w
      bytes[i + 5] = std::uint8_t(height >> 8), bytes[i + 6] = std::uint8_t(height);
      bytes[i + 7] = std::uint8_t(width >> 8), bytes[i + 8] = std::uint8_t(width);
      break;
    }
  bytes.resize(size, 0);
  return bytes;
}

// Catches a frame sized from its own header (a 633-byte frame claiming 65500 × 65500 asked for
// 16 GiB and ended the program) and every other frame the negotiated format cannot hold being
// converted; nothing may be allocated for them.
TEST(PixelConverterTest, FramesAreCheckedAgainstTheNegotiatedFormat) {
  static const std::uint8_t kGrey[3] = {128, 128, 128};
  const std::vector<std::uint8_t> good = jpeg(32, 16, kGrey);
  const std::vector<std::uint8_t> yuyvFrame(32 * 2 * 16, 0x80);
  struct Case {
    const char* name;
    std::uint32_t fourcc;
    std::vector<std::uint8_t> bytes;
    int width, height, stride;
    bool converts;
  };
  const Case cases[] = {
      {"mjpeg as negotiated", V4L2_PIX_FMT_MJPEG, good, 32, 16, 0, true},
      {"633 bytes claiming 65500x65500", V4L2_PIX_FMT_MJPEG, lyingJpeg(65500, 65500, 633), 32, 16,
       0, false},
      {"header larger than negotiated", V4L2_PIX_FMT_MJPEG, lyingJpeg(64, 16, good.size()), 32, 16,
       0, false},
      {"header smaller than negotiated", V4L2_PIX_FMT_MJPEG, good, 64, 32, 0, false},
      {"truncated header", V4L2_PIX_FMT_MJPEG, {good.begin(), good.begin() + 20}, 32, 16, 0, false},
      {"yuyv as negotiated", V4L2_PIX_FMT_YUYV, yuyvFrame, 32, 16, 64, true},
      {"yuyv one row short",
       V4L2_PIX_FMT_YUYV,
       {yuyvFrame.begin(), yuyvFrame.end() - 64},
       32,
       16,
       64,
       false},
      {"yuyv stride below width", V4L2_PIX_FMT_YUYV, yuyvFrame, 32, 16, 62, false},
      {"negotiated size absurd", V4L2_PIX_FMT_YUYV, yuyvFrame, 65500, 65500, 131000, false},
      {"other pixel format", V4L2_PIX_FMT_H264, yuyvFrame, 32, 16, 64, false},
  };
  PixelConverter converter;
  for (const Case& c : cases) {
    BgraImage out;
    EXPECT_EQ(converter.convert(c.fourcc, c.bytes.data(), c.bytes.size(), c.width, c.height,
                                c.stride, out),
              c.converts)
        << c.name << ": " << converter.rejection();
    if (c.converts) {
      EXPECT_EQ(out.width * out.height, c.width * c.height) << c.name;
    }
  }
}

// Catches a bad frame or a throwing frame consumer ending the capture thread (std::terminate),
// drops not counted, or one log line per bad frame.
TEST_F(V4l2Test, BadFramesAreDroppedCountedAndTheStreamGoesOn) {
  fake_->addNode(camera("/dev/video0", "Cam", {{V4L2_PIX_FMT_MJPEG, {{32, 16}}, {}}}));
  static const std::uint8_t kGrey[3] = {128, 128, 128};
  auto stream = startStream(V4L2_PIX_FMT_MJPEG, 32, 16, 0);
  for (int i = 0; i < 12; ++i) fake_->push(FakeEvent::frame(lyingJpeg(65500, 65500, 633)));
  fake_->push(FakeEvent::frame(jpeg(32, 16, kGrey)));
  for (int i = 0; i < 13; ++i) ASSERT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  EXPECT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(stream->droppedFrames(), 12u);
  EXPECT_EQ(log_.lines().size(), 2u);  // the 1st and the 10th drop
  EXPECT_TRUE(log_.contains("⚠️ Camera 'Cam' dropped a frame (JPEG size is not the format's)"));

  const FrameCallback throwing = [](const BgraImage&) { throw std::bad_alloc(); };
  fake_->push(FakeEvent::frame(jpeg(32, 16, kGrey)));
  fake_->push(FakeEvent::frame(jpeg(32, 16, kGrey)));
  EXPECT_EQ(stream->step(throwing), V4l2Stream::Step::Frame);
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  EXPECT_EQ(delivered_.size(), 2u);
  EXPECT_EQ(stream->droppedFrames(), 13u);
  EXPECT_EQ(fake_->count("QBUF"), 4 + 15);  // every dequeued buffer goes back
}

// Catches EINTR or EAGAIN ending the capture instead of being retried.
TEST_F(V4l2Test, InterruptedAndEmptyDequeuesAreRetried) {
  fake_->addNode(hdYuyvCamera());
  auto stream = startStream(V4L2_PIX_FMT_YUYV, 8, 2, 16);
  const auto frame = yuyv(8, 2, 16, 235, 128, 128);
  fake_->push(FakeEvent::pollError(EINTR));
  fake_->push(FakeEvent::frame(frame));
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Idle);
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);

  fake_->push(FakeEvent::dequeueError(EINTR));
  fake_->push(FakeEvent::frame(frame));
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);

  fake_->push(FakeEvent::dequeueError(EAGAIN));
  fake_->push(FakeEvent::frame(frame));
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Idle);
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  EXPECT_EQ(delivered_.size(), 3u);
  EXPECT_TRUE(log_.lines().empty());
}

// Catches a stalled stream left dead (or restarted too eagerly, or without its buffers queued
// again before stream-on).
TEST_F(V4l2Test, AStalledStreamIsRestarted) {
  fake_->addNode(hdYuyvCamera());
  auto stream = startStream(V4L2_PIX_FMT_YUYV, 8, 2, 16);
  const auto frame = yuyv(8, 2, 16, 235, 128, 128);
  const auto timeouts = [&](int n) {
    for (int i = 0; i < n; ++i) fake_->push(FakeEvent::timeout());
  };
  // Time-outs broken by a frame are no stall.
  timeouts(V4l2Stream::stallPolls - 1);
  fake_->push(FakeEvent::frame(frame));
  timeouts(V4l2Stream::stallPolls - 1);
  for (int i = 0; i < 2 * V4l2Stream::stallPolls - 1; ++i) stream->step(recorder());
  EXPECT_EQ(fake_->count("STREAMOFF"), 0);

  timeouts(1);
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Idle);
  const std::vector<std::string> calls = fake_->calls();
  const std::vector<std::string> restart(calls.end() - 6, calls.end());
  EXPECT_EQ(restart,
            (std::vector<std::string>{"STREAMOFF", "QBUF", "QBUF", "QBUF", "QBUF", "STREAMON"}));
  EXPECT_TRUE(log_.contains("⚠️ Camera 'Cam' delivered no frame for"));

  fake_->push(FakeEvent::frame(frame));
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Frame);
  EXPECT_EQ(delivered_.size(), 2u);
}

// Catches a vanished device (ENODEV) retried forever or silently.
TEST_F(V4l2Test, AVanishedDeviceEndsTheStream) {
  fake_->addNode(hdYuyvCamera());
  auto stream = startStream(V4L2_PIX_FMT_YUYV, 8, 2, 16);
  fake_->push(FakeEvent::dequeueError(ENODEV));
  EXPECT_EQ(stream->step(recorder()), V4l2Stream::Step::Ended);
  EXPECT_TRUE(log_.contains("❌ Camera 'Cam' disconnected"));
}

class V4l2ManagerTest : public V4l2Test {
 protected:
  void SetUp() override { fake_->addNode(hdYuyvCamera()); }
  std::unique_ptr<CameraManager> manager_ = std::make_unique<CameraManager>(
      std::make_shared<V4l2Backend>(fake_, log_.sink()), log_.sink());
};

// Catches the capture thread not delivering, not waking from poll on release (a hang), or
// leaking descriptors and streams.
TEST_F(V4l2ManagerTest, StreamsOnItsOwnThreadAndStopsOnRelease) {
  ASSERT_TRUE(manager_->open(0, 0, {1280, 720}));
  EXPECT_EQ(fake_->count("S_FMT 1280x720"), 1);
  EXPECT_TRUE(log_.contains("✅ Resolution set to 1280x720 for camNum: 0"));
  fake_->push(FakeEvent::frame(yuyv(1280, 720, 2560, 235, 128, 128)));
  ASSERT_TRUE(fake_->waitUntilIdle());
  const auto frame = manager_->captureFrame(0);
  ASSERT_TRUE(frame);
  static const std::uint8_t kWhite[3] = {255, 255, 255};
  EXPECT_TRUE(testing::fittedAs(*frame->rgbData, {0, 60, 640, 360}, testing::solidIn(kWhite)));

  manager_->release(0);
  EXPECT_EQ(fake_->count("STREAMOFF"), 1);
  EXPECT_EQ(fake_->count("REQBUFS 0"), 1);
  EXPECT_EQ(fake_->openDescriptors(), 0);
}

// Catches a vanished device taking its last frame with it, or hanging its release.
TEST_F(V4l2ManagerTest, AVanishedDeviceKeepsItsLastFrame) {
  ASSERT_TRUE(manager_->open(0, 0, {1280, 720}));
  fake_->push(FakeEvent::frame(yuyv(1280, 720, 2560, 235, 128, 128)));
  fake_->push(FakeEvent::dequeueError(ENODEV));
  ASSERT_TRUE(log_.waitFor("disconnected"));
  EXPECT_TRUE(manager_->captureFrame(0));
  manager_->release(0);
  EXPECT_TRUE(log_.contains("✅ Camera 0 released."));
  EXPECT_FALSE(manager_->captureFrame(0));
}

// Catches a format change refused by the driver because the stream kept its buffers, or a
// stream that does not resume after the change.
TEST_F(V4l2ManagerTest, ChangesFormatWhileStreaming) {
  ASSERT_TRUE(manager_->open(0, 0, {1280, 720}));
  ASSERT_TRUE(manager_->setResolution(640, 480, 0));
  EXPECT_EQ(fake_->node("/dev/video0").width, 640);
  EXPECT_EQ(fake_->count("STREAMON"), 2);
  fake_->push(FakeEvent::frame(yuyv(640, 480, 1280, 235, 128, 128)));
  ASSERT_TRUE(fake_->waitUntilIdle());
  static const std::uint8_t kWhite[3] = {255, 255, 255};
  EXPECT_TRUE(testing::fittedAs(*manager_->captureFrame(0)->rgbData, {0, 0, 640, 480},
                                testing::solidIn(kWhite)));
}

// Catches a second session on a busy device reported as success.
TEST_F(V4l2ManagerTest, ABusyDeviceFailsToOpen) {
  ASSERT_TRUE(manager_->open(0, 0, {1280, 720}));
  EXPECT_FALSE(manager_->open(0, 1, {1280, 720}));
  EXPECT_TRUE(log_.contains("❌ Error opening camera 1: VIDIOC_S_FMT: Device or resource busy"));
  EXPECT_TRUE(manager_->listSupportedResolutions(1).empty());
}

}  // namespace
}  // namespace camhive
