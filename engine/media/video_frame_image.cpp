/*
 * Turns a video frame into an RGB image on the CPU. YUV420P and NV12 frames are mapped for reading
 * and converted by libyuv, with a matrix picked from the frame's colour space and range. Other
 * pixel formats go through Qt's own toImage(). If mapping, allocation or conversion fails, the
 * caller gets a null image.
 */
#include "engine/media/video_frame_image.h"

#include <libyuv/convert_argb.h>
#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace engine {

namespace {

const libyuv::YuvConstants* matrixOf(const QVideoFrameFormat& format) {
  // A frame that names no range counts as studio range here, since only an explicit full range
  // selects the full tables.
  const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
  if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709)
    return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
  // BT.601, and what names no matrix: JPEG-like full range or studio range.
  return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

}  // namespace

QImage videoFrameToImage(const QVideoFrame& frame) {
  const QVideoFrameFormat::PixelFormat pixelFormat = frame.pixelFormat();
  if (pixelFormat != QVideoFrameFormat::Format_YUV420P &&
      pixelFormat != QVideoFrameFormat::Format_NV12)
    return frame.toImage();

  // map() is not const, so a copy is mapped; it shares the frame's data rather than duplicating
  // the pixels.
  QVideoFrame mapped(frame);
  if (!mapped.map(QVideoFrame::ReadOnly)) return {};
  const int width = mapped.width();
  const int height = mapped.height();
  QImage image(width, height, QImage::Format_RGB32);
  const libyuv::YuvConstants* matrix = matrixOf(mapped.surfaceFormat());
  int result = -1;
  // If the image could not be allocated, result stays -1, so the frame is still unmapped below and
  // a null image returned.
  if (!image.isNull()) {
    // Format_RGB32 is B, G, R, A in memory on little-endian machines: libyuv's "ARGB".
    if (pixelFormat == QVideoFrameFormat::Format_YUV420P)
      result =
          libyuv::I420ToARGBMatrix(mapped.bits(0), mapped.bytesPerLine(0), mapped.bits(1),
                                   mapped.bytesPerLine(1), mapped.bits(2), mapped.bytesPerLine(2),
                                   image.bits(), int(image.bytesPerLine()), matrix, width, height);
    else
      result = libyuv::NV12ToARGBMatrix(mapped.bits(0), mapped.bytesPerLine(0), mapped.bits(1),
                                        mapped.bytesPerLine(1), image.bits(),
                                        int(image.bytesPerLine()), matrix, width, height);
  }
  mapped.unmap();
  return result == 0 ? image : QImage();
}

}  // namespace engine
