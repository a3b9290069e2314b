#include "camhive/plugin/v4l2/pixel_converter.h"

#include <libyuv/convert_argb.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

namespace camhive {

PixelConverter::PixelConverter() : jpeg_(tjInitDecompress()) {}

PixelConverter::~PixelConverter() {
  if (jpeg_) tjDestroy(jpeg_);
}

bool PixelConverter::supports(std::uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_MJPEG;
}

bool PixelConverter::convert(std::uint32_t fourcc, const std::uint8_t* data, std::size_t size,
                             int width, int height, int stride, BgraImage& out) {
  rejection_ = "";
  if (!data || size == 0) return reject("empty buffer");
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return reject("negotiated size out of range");
  if (fourcc == V4L2_PIX_FMT_YUYV) return convertYuyv(data, size, width, height, stride, out);
  if (fourcc == V4L2_PIX_FMT_MJPEG) return convertMjpeg(data, size, width, height, out);
  return reject("unsupported pixel format");
}

bool PixelConverter::convertYuyv(const std::uint8_t* data, std::size_t size, int width, int height,
                                 int stride, BgraImage& out) {
  if (stride < width * 2 || stride > kMaxSide * 4) return reject("bad row stride");
  // A short buffer (a truncated transfer) would be read past its end.
  if (size < std::size_t(stride) * (height - 1) + std::size_t(width) * 2)
    return reject("short frame");
  bgra_.resize(std::size_t(width) * height * 4);
  libyuv::YUY2ToARGB(data, stride, bgra_.data(), width * 4, width, height);
  out = {bgra_.data(), width, height, width * 4};
  return true;
}

bool PixelConverter::convertMjpeg(const std::uint8_t* data, std::size_t size, int width, int height,
                                  BgraImage& out) {
  if (!jpeg_) return reject("no JPEG decoder");
  int frameWidth = 0, frameHeight = 0, subsampling = 0, colorspace = 0;
  auto* jpeg = static_cast<tjhandle>(jpeg_);
  auto* bytes = const_cast<unsigned char*>(data);
  if (tjDecompressHeader3(jpeg, bytes, static_cast<unsigned long>(size), &frameWidth, &frameHeight,
                          &subsampling, &colorspace) != 0)
    return reject("bad JPEG header");
  // The frame's own header is outside input: a corrupt or hostile one may claim any size, and
  // the output buffer is sized from it.
  if (frameWidth != width || frameHeight != height) return reject("JPEG size is not the format's");
  bgra_.resize(std::size_t(width) * height * 4);
  if (tjDecompress2(jpeg, bytes, static_cast<unsigned long>(size), bgra_.data(), width, width * 4,
                    height, TJPF_BGRA, TJFLAG_FASTDCT) != 0 &&
      tjGetErrorCode(jpeg) != TJERR_WARNING)
    return reject("JPEG does not decode");
  // A warning (for example a frame cut short by the USB transfer) still leaves a usable picture.
  out = {bgra_.data(), width, height, width * 4};
  return true;
}

}  // namespace camhive
