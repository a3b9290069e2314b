#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "camhive/plugin/camera_manager.h"
#include "camhive/plugin/replay/replay_backend.h"
#include "camhive/support/log_recorder.h"
#include "engine/media/video_file_writer.h"

namespace camhive {
namespace {

constexpr int kW = 160, kH = 96, kFrames = 12;
constexpr engine::SteadyTime kStart = std::chrono::hours(2);

// Frame i is one flat colour whose blue level tells the frame: 10 + 20 i.
int blueOf(int frame) {
  return 10 + 20 * frame;
}

std::string writeClip(
    const QTemporaryDir& dir, const char* name,
    engine::VideoWriterOptions::Codec codec = engine::VideoWriterOptions::Codec::h264) {
  const std::string path = dir.filePath(name).toStdString();
  engine::VideoFileWriter writer;
  EXPECT_EQ(writer.open(path, {.codec = codec, .width = kW, .height = kH}), "");
  std::vector<std::uint8_t> bgr(std::size_t(kW) * kH * 3);
  for (int i = 0; i < kFrames; ++i) {
    for (std::size_t p = 0; p < bgr.size(); p += 3) {
      bgr[p] = std::uint8_t(blueOf(i));
      bgr[p + 1] = 128;
      bgr[p + 2] = 60;
    }
    EXPECT_EQ(writer.write(bgr.data(), bgr.size()), "");
  }
  EXPECT_EQ(writer.finish(), "");
  return path;
}

struct Delivered {
  int blue = 0;
  int alpha = 0;
  int width = 0;
  int height = 0;
  engine::SteadyTime captureTime{0};
  std::int64_t sequence = 0;
};

ReplayOptions manual(std::vector<std::string> files, testing::LogRecorder& log, bool loop = false) {
  ReplayOptions options;
  options.files = std::move(files);
  options.loop = loop;
  options.manualClock = true;
  options.clock = [] { return kStart; };
  options.log = log.sink();
  return options;
}

// Steps camera `index` up to `steps` times and returns what it delivered.
std::vector<Delivered> play(ReplayBackend& backend, int index, int steps) {
  std::string error;
  auto device = backend.open(index, error);
  EXPECT_TRUE(device) << error;
  if (!device) return {};
  std::vector<Delivered> frames;
  EXPECT_TRUE(device->start(
      [&](const BgraImage& image) {
        const std::uint8_t* centre =
            image.data + std::size_t(image.height / 2) * image.stride + (image.width / 2) * 4;
        frames.push_back(
            {centre[0], centre[3], image.width, image.height, image.captureTime, image.sequence});
      },
      error))
      << error;
  for (int i = 0; i < steps; ++i) backend.step(index);
  device->stop();
  return frames;
}

// Catches frames lost, repeated or out of order, capture times not taken from the presentation
// times on the stream's clock, channels mixed up in the BGRA picture, and a file that goes on
// delivering (or fails) after its end when it does not loop.
TEST(ReplayBackend, PlaysEveryFrameOnceAtItsPresentationTime) {
  QTemporaryDir dir;
  testing::LogRecorder log;
  ReplayBackend backend(manual({writeClip(dir, "heat.mp4")}, log));
  ASSERT_EQ(backend.listDevices(), std::vector<std::string>{"Replay Camera 1 (heat.mp4)"});
  EXPECT_EQ(backend.camera(0).formats(), (std::vector<PixelFormat>{{kW, kH, kReplayFourcc}}));

  const auto frames = play(backend, 0, kFrames + 5);
  ASSERT_EQ(frames.size(), std::size_t(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    const Delivered& f = frames[std::size_t(i)];
    EXPECT_EQ(f.sequence, i);
    EXPECT_EQ(f.width, kW);
    EXPECT_EQ(f.height, kH);
    EXPECT_NEAR(f.blue, blueOf(i), 6) << "frame " << i;
    EXPECT_EQ(f.alpha, 255);
    EXPECT_NEAR(engine::toSeconds(f.captureTime - kStart), i / 30.0, 1e-4) << "frame " << i;
  }
  EXPECT_FALSE(backend.step(0));  // stopped
  EXPECT_TRUE(log.lines().empty());

  // A second session starts the file over, numbered from zero again.
  const auto again = play(backend, 0, 3);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0].sequence, 0);
  EXPECT_NEAR(again[2].blue, blueOf(2), 6);
}

// Catches a loop that restarts the numbers or the capture times (a lap timer would see time run
// backwards), or one that leaves a gap or overlap between passes.
TEST(ReplayBackend, LoopingStartsOverWithTimeRunningOn) {
  QTemporaryDir dir;
  testing::LogRecorder log;
  ReplayBackend backend(manual({writeClip(dir, "heat.mkv")}, log, /*loop=*/true));
  const auto frames = play(backend, 0, 2 * kFrames + 4);
  ASSERT_EQ(frames.size(), std::size_t(2 * kFrames + 4));
  for (int i = 0; i < int(frames.size()); ++i) {
    const Delivered& f = frames[std::size_t(i)];
    EXPECT_EQ(f.sequence, i);
    EXPECT_NEAR(f.blue, blueOf(i % kFrames), 6) << "frame " << i;
    // MKV keeps times in whole milliseconds: a pass lasts its last frame's time plus a period.
    EXPECT_NEAR(engine::toSeconds(f.captureTime - kStart), i / 30.0, 2e-3) << "frame " << i;
    if (i > 0) {
      EXPECT_GT(f.captureTime, frames[std::size_t(i) - 1].captureTime) << "frame " << i;
    }
  }
}

// Catches a file that cannot be played taken silently (or crashing the plug-in), the message not
// naming the file, the cameras after it moving to other positions, and a damaged frame in the
// middle ending the replay instead of being skipped and logged.
TEST(ReplayBackend, UnplayableFilesAreReportedAndDamagedFramesSkipped) {
  QTemporaryDir dir;
  const std::string missing = dir.filePath("missing.mp4").toStdString();
  const std::string notVideo = dir.filePath("notes.mp4").toStdString();
  std::ofstream(notVideo) << "not a video at all\n";
  // An MJPEG file whose fifth picture is overwritten with noise after its first bytes.
  const std::string damaged =
      writeClip(dir, "damaged.avi", engine::VideoWriterOptions::Codec::mjpeg);
  {
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    std::size_t at = 0;
    for (int picture = 0; picture < 5; ++picture) at = bytes.find("\xFF\xD8\xFF", at + 1);
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = at + 2; i < at + 200; ++i) bytes[i] = char(i * 37 % 251);
    f.seekp(0);
    f.write(bytes.data(), std::streamsize(bytes.size()));
  }
  const std::string good = writeClip(dir, "good.mp4");

  testing::LogRecorder log;
  ReplayBackend backend(manual({missing, notVideo, damaged, good}, log));
  ASSERT_EQ(backend.listDevices().size(), 4u);
  for (const std::string& file : {missing, notVideo}) {
    EXPECT_TRUE(log.contains(file)) << file;
  }
  for (int index : {0, 1}) {
    std::string error;
    EXPECT_FALSE(backend.open(index, error));
    EXPECT_NE(error.find(index == 0 ? missing : notVideo), std::string::npos) << error;
  }

  const auto played = play(backend, 2, kFrames + 2);
  EXPECT_GE(played.size(), std::size_t(kFrames - 2));
  EXPECT_LT(played.size(), std::size_t(kFrames));
  EXPECT_TRUE(log.contains("damaged.avi")) << "no line about the skipped frame";
  EXPECT_EQ(play(backend, 3, kFrames).size(), std::size_t(kFrames));
}

// Catches replayed frames that do not reach the application as the manager's fitted 640 × 480
// pictures with their capture time and number.
TEST(ReplayBackend, TheCameraManagerFitsAndStampsReplayedFrames) {
  QTemporaryDir dir;
  testing::LogRecorder log;
  auto backend = std::make_shared<ReplayBackend>(manual({writeClip(dir, "heat.mp4")}, log));
  CameraManager manager(backend, log.sink());
  ASSERT_TRUE(manager.open(0, 7, {1280, 720}));
  for (int i = 0; i < 4; ++i) backend->step(0);
  const auto frame = manager.captureFrame(7);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  EXPECT_EQ(frame->sequence, 3);
  EXPECT_NEAR(engine::toSeconds(frame->captureTime - kStart), 3 / 30.0, 1e-4);
  // 160 × 96 fits as 640 × 384, centred: the picture's blue level in the middle, black above.
  EXPECT_NEAR((*frame->rgbData)[(240 * 640 + 320) * 3], blueOf(3), 8);
  EXPECT_EQ((*frame->rgbData)[(20 * 640 + 320) * 3], 0);
  manager.release(7);
}

// Catches an exception on the way of one frame (memory running out, a consumer that throws)
// ending the capture thread and with it the program, a frame so lost without a word, or the
// frames after it not coming.
TEST(ReplayBackend, AFrameThatThrowsIsDroppedAndReportedAndPlayGoesOn) {
  QTemporaryDir dir;
  const std::string clip = writeClip(dir, "heat.mp4");
  {
    testing::LogRecorder log;
    ReplayBackend backend(manual({clip}, log));
    std::string error;
    auto device = backend.open(0, error);
    ASSERT_TRUE(device) << error;
    std::vector<std::int64_t> taken;
    ASSERT_TRUE(device->start(
        [&](const BgraImage& image) {
          if (image.sequence == 2) throw std::runtime_error("consumer broke");
          if (image.sequence == 4) throw 42;
          taken.push_back(image.sequence);
        },
        error));
    for (int i = 0; i < 6; ++i) {
      bool stepped = false;
      EXPECT_NO_THROW(stepped = backend.step(0)) << "step " << i;
      EXPECT_TRUE(stepped) << "step " << i;
    }
    device->stop();
    EXPECT_EQ(taken, (std::vector<std::int64_t>{0, 1, 3, 5}));
    EXPECT_TRUE(log.contains("dropped a frame (exception: consumer broke); 1 dropped so far"));
  }
  {
    // On the camera's own thread, a frame that throws would end the test program.
    testing::LogRecorder log;
    ReplayOptions options;
    options.files = {clip};
    options.loop = true;
    options.log = log.sink();
    ReplayBackend backend(options);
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
