/*
 * Checks the conversion of decoded video frames to images without any clip or decoder. Each table
 * row is painted into a small frame in memory, converted by videoFrameToImage, and one pixel is
 * compared with the RGB colour that the row's YUV values stand for under its matrix and range.
 */
#include <gtest/gtest.h>

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstring>

#include "engine/media/video_frame_image.h"

namespace {

struct YuvCase {
  const char* name;
  QVideoFrameFormat::PixelFormat format;
  QVideoFrameFormat::ColorSpace space;
  QVideoFrameFormat::ColorRange range;
  int y, u, v;
  QRgb expected;
};

/// A 4 × 2 frame of one colour in the given layout.
QVideoFrame solidFrame(const YuvCase& c) {
  QVideoFrameFormat format(QSize(4, 2), c.format);
  format.setColorSpace(c.space);
  format.setColorRange(c.range);
  QVideoFrame frame(format);
  EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
  // Rows are addressed through bytesPerLine because a mapped plane may be padded beyond its 4
  // visible bytes.
  for (int row = 0; row < 2; ++row)
    std::memset(frame.bits(0) + row * frame.bytesPerLine(0), c.y, 4);
  if (c.format == QVideoFrameFormat::Format_YUV420P) {
    // Chroma is halved both ways, so a 4 × 2 frame has one chroma row of 2 samples in each plane.
    std::memset(frame.bits(1), c.u, 2);
    std::memset(frame.bits(2), c.v, 2);
  } else {
    // NV12 keeps both chroma samples in one plane as U, V pairs, so the same 2 samples take 4
    // bytes.
    for (int i = 0; i < 4; i += 2) {
      frame.bits(1)[i] = uchar(c.u);
      frame.bits(1)[i + 1] = uchar(c.v);
    }
  }
  frame.unmap();
  return frame;
}

// Catches a wrong plane order, a wrong colour matrix or range, and a picture in the wrong byte
// order for the raster painter.
TEST(VideoFrameImage, YuvFramesBecomeTheirColours) {
  // BT.709 red in video range: Y = 16 + 219 × 0.2126 ≈ 63 and V = 128 + 112 = 240.
  const YuvCase cases[] = {
      {"I420 limited white", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT709,
       QVideoFrameFormat::ColorRange_Video, 235, 128, 128, qRgb(255, 255, 255)},
      {"I420 BT.709 red", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT709,
       QVideoFrameFormat::ColorRange_Video, 63, 102, 240, qRgb(255, 0, 0)},
      {"I420 BT.601 blue", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT601,
       QVideoFrameFormat::ColorRange_Video, 41, 240, 110, qRgb(0, 0, 255)},
      {"NV12 BT.709 red", QVideoFrameFormat::Format_NV12, QVideoFrameFormat::ColorSpace_BT709,
       QVideoFrameFormat::ColorRange_Video, 63, 102, 240, qRgb(255, 0, 0)},
      {"NV12 full-range grey", QVideoFrameFormat::Format_NV12, QVideoFrameFormat::ColorSpace_BT601,
       QVideoFrameFormat::ColorRange_Full, 128, 128, 128, qRgb(128, 128, 128)},
  };
  for (const YuvCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = engine::videoFrameToImage(solidFrame(c));
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const QRgb got = image.pixel(3, 1);
    // The YUV values are rounded to whole bytes, so the colours come back only approximately.
    EXPECT_NEAR(qRed(got), qRed(c.expected), 4);
    EXPECT_NEAR(qGreen(got), qGreen(c.expected), 4);
    EXPECT_NEAR(qBlue(got), qBlue(c.expected), 4);
  }
}

// An invalid frame gives no picture instead of a black one.
TEST(VideoFrameImage, InvalidFrameGivesNoPicture) {
  EXPECT_TRUE(engine::videoFrameToImage(QVideoFrame()).isNull());
}

}  // namespace
