#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

#include "engine/media/video_file_reader.h"
#include "engine/media/video_file_writer.h"

using engine::DecodedVideoFrame;
using engine::VideoFileReader;
using engine::VideoFileWriter;
using engine::VideoWriterOptions;

namespace {

constexpr int kW = 160, kH = 96;

// A frame with a bright square that moves 4 pixels right per frame on a blue-green backdrop,
// so frames differ from each other and colour order shows.
std::vector<std::uint8_t> movingSquare(int index) {
  std::vector<std::uint8_t> bgr(std::size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &bgr[(std::size_t(y) * kW + std::size_t(x)) * 3];
      const bool square = x >= 20 + 4 * index && x < 52 + 4 * index && y >= 30 && y < 62;
      p[0] = square ? 240 : 200;  // blue
      p[1] = square ? 240 : 90;   // green
      p[2] = square ? 240 : 20;   // red
    }
  return bgr;
}

double meanAbsDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

}  // namespace

// Catches frames lost or reordered in a round trip, colour channels swapped, timestamps off,
// or a codec's output not flushed at the end: every frame comes back, in order, close to what was
// written, at 1/30 s steps.
TEST(VideoFile, RoundTripsFramesThroughEachCodec) {
  QTemporaryDir dir;
  struct Case {
    const char* file;
    VideoWriterOptions::Codec codec;
  };
  for (const Case& c : {Case{"clip.mp4", VideoWriterOptions::Codec::h264},
                        Case{"clip.mkv", VideoWriterOptions::Codec::h264},
                        Case{"clip.avi", VideoWriterOptions::Codec::mjpeg}}) {
    const std::string path = dir.filePath(c.file).toStdString();
    VideoFileWriter writer;
    ASSERT_EQ(writer.open(path, {.codec = c.codec, .width = kW, .height = kH}), "") << c.file;
    EXPECT_FALSE(writer.encoderName().empty());
    constexpr int kFrames = 12;
    for (int i = 0; i < kFrames; ++i) {
      const auto frame = movingSquare(i);
      ASSERT_EQ(writer.write(frame.data(), frame.size()), "") << c.file << " frame " << i;
    }
    ASSERT_EQ(writer.finish(), "") << c.file;

    VideoFileReader reader;
    ASSERT_EQ(reader.open(path), "") << c.file;
    EXPECT_EQ(reader.width(), kW);
    EXPECT_EQ(reader.height(), kH);
    EXPECT_NEAR(reader.frameRate(), 30, 0.01) << c.file;
    DecodedVideoFrame frame;
    int count = 0;
    while (reader.next(frame)) {
      ASSERT_LT(count, kFrames) << c.file;
      ASSERT_EQ(frame.bgr.size(), std::size_t(kW) * kH * 3);
      EXPECT_NEAR(frame.seconds, count / 30.0, 1e-3) << c.file << " frame " << count;
      // Closer to its own frame than to its neighbour's (the square moved 4 pixels).
      const double own = meanAbsDifference(frame.bgr, movingSquare(count));
      EXPECT_LT(own, 6) << c.file << " frame " << count;
      EXPECT_LT(own, meanAbsDifference(frame.bgr, movingSquare(count + 1))) << c.file;
      ++count;
    }
    EXPECT_EQ(reader.error(), "") << c.file;
    EXPECT_EQ(count, kFrames) << c.file;
  }
}

// Catches failures reported as success: a missing file, a file that is no video, a frame of the
// wrong size and an odd frame size each give a message naming the cause.
TEST(VideoFile, ReportsFailuresAsErrors) {
  QTemporaryDir dir;
  VideoFileReader reader;
  const std::string missing = dir.filePath("missing.mp4").toStdString();
  const std::string error = reader.open(missing);
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  DecodedVideoFrame frame;
  EXPECT_FALSE(reader.next(frame));
  EXPECT_FALSE(reader.error().empty());

  const std::string text = dir.filePath("notes.mp4").toStdString();
  FILE* f = std::fopen(text.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("not a video at all\n", f);
  std::fclose(f);
  EXPECT_NE(reader.open(text), "");

  VideoFileWriter writer;
  EXPECT_NE(writer.open(dir.filePath("odd.mp4").toStdString(), {.width = 161, .height = 96}), "");
  ASSERT_EQ(writer.open(dir.filePath("ok.mp4").toStdString(), {.width = kW, .height = kH}), "");
  const std::vector<std::uint8_t> small(100, 0);
  EXPECT_NE(writer.write(small.data(), small.size()), "");
  EXPECT_EQ(writer.finish(), "");
}

namespace {

// Frame i: a gray ramp over every level on the left, colour patches of moderate and full
// saturation on the right that move with i.
std::vector<std::uint8_t> rampAndColours(int index) {
  std::vector<std::uint8_t> bgr(std::size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &bgr[(std::size_t(y) * kW + std::size_t(x)) * 3];
      if (x < kW / 2) {
        p[0] = p[1] = p[2] = std::uint8_t((y * (kW / 2) + x) * 255 / ((kW / 2) * kH - 1));
      } else {
        const int cell = ((x + 3 * index) / 16 + y / 16) % 5;
        static constexpr std::uint8_t colours[5][3] = {
            {60, 120, 180}, {170, 90, 60}, {90, 170, 110}, {255, 0, 0}, {0, 255, 255}};
        for (int c = 0; c < 3; ++c) p[c] = colours[cell][c];
      }
    }
  return bgr;
}

}  // namespace

// Catches B, G, R, A frames that are not the B, G, R picture with an opaque alpha: channels
// swapped or shifted, colours converted another way, alpha left unset, and the setting lost when
// the reader opens another file.
TEST(VideoFile, BgraFramesAreTheBgrPictureWithOpaqueAlpha) {
  QTemporaryDir dir;
  struct Case {
    const char* file;
    VideoWriterOptions::Codec codec;  // H.264 is limited range, MJPEG full range
  };
  for (const Case& c : {Case{"ramp.mp4", VideoWriterOptions::Codec::h264},
                        Case{"ramp.avi", VideoWriterOptions::Codec::mjpeg}}) {
    const std::string path = dir.filePath(c.file).toStdString();
    VideoFileWriter writer;
    ASSERT_EQ(writer.open(path, {.codec = c.codec, .width = kW, .height = kH}), "") << c.file;
    constexpr int kFrames = 4;
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(writer.write(rampAndColours(i).data(), std::size_t(kW) * kH * 3), "") << c.file;
    ASSERT_EQ(writer.finish(), "") << c.file;

    const auto readAll = [&](engine::VideoPixels pixels) {
      VideoFileReader reader;
      reader.setPixels(pixels);
      EXPECT_NE(reader.open(dir.filePath("missing.mp4").toStdString()), "");
      EXPECT_EQ(reader.open(path), "") << c.file;
      EXPECT_EQ(reader.pixels(), pixels);
      std::vector<DecodedVideoFrame> frames;
      for (DecodedVideoFrame f; reader.next(f);) frames.push_back(f);
      EXPECT_EQ(reader.error(), "") << c.file;
      return frames;
    };
    const auto bgr = readAll(engine::VideoPixels::bgr);
    const auto bgra = readAll(engine::VideoPixels::bgra);
    ASSERT_EQ(bgr.size(), std::size_t(kFrames)) << c.file;
    ASSERT_EQ(bgra.size(), bgr.size()) << c.file;
    for (std::size_t f = 0; f < bgr.size(); ++f) {
      ASSERT_EQ(bgra[f].bgra.size(), std::size_t(kW) * kH * 4);
      EXPECT_TRUE(bgra[f].bgr.empty() && bgr[f].bgra.empty());
      EXPECT_EQ(bgra[f].width, kW);
      EXPECT_EQ(bgra[f].height, kH);
      EXPECT_EQ(bgra[f].seconds, bgr[f].seconds);
      int colourOff = 0, alphaOff = 0;
      for (std::size_t i = 0; i < std::size_t(kW) * kH; ++i) {
        for (std::size_t ch = 0; ch < 3; ++ch)
          colourOff += bgra[f].bgra[i * 4 + ch] != bgr[f].bgr[i * 3 + ch];
        alphaOff += bgra[f].bgra[i * 4 + 3] != 255;
      }
      EXPECT_EQ(colourOff, 0) << c.file << " frame " << f;
      EXPECT_EQ(alphaOff, 0) << c.file << " frame " << f;
    }
  }
}
