// Camera frames as a capture device delivers them, through the plug-in's pixel converter. The
// first bytes choose the negotiated format (pixel format, width, height, row stride); the rest is
// the frame. Frames are outside input — a broken or hostile camera sends anything, and an MJPEG
// frame's own header may claim any size. Besides the sanitizers' checks: a converted picture has
// exactly the negotiated size, and nothing is allocated for a frame beyond the negotiated size.

#include <linux/videodev2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "camhive/plugin/v4l2/pixel_converter.h"

namespace {

#define FUZZ_CHECK(condition, what)                                           \
  do {                                                                        \
    if (!(condition)) {                                                       \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
      std::abort();                                                           \
    }                                                                         \
  } while (false)

std::uint16_t take16(const std::uint8_t*& data, std::size_t& size) {
  if (size < 2) return 0;
  const std::uint16_t v = std::uint16_t(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  static const std::uint32_t kFormats[] = {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_H264,
                                           0};
  const std::uint32_t fourcc = kFormats[data[0] % 4];
  ++data, --size;
  // Mostly small sizes (fast runs), now and then absurd ones (the checks against them).
  const std::uint16_t w = take16(data, size), h = take16(data, size), s = take16(data, size);
  const int width = (w & 0x8000) ? int(w) : int(w % 97);
  const int height = (h & 0x8000) ? int(h) : int(h % 97);
  const int stride = int(s % 512);

  static camhive::PixelConverter converter;  // kept between frames, as a stream keeps it
  camhive::BgraImage out;
  // A copy of exactly the frame's bytes, so reading past its end is caught.
  auto* frame = new std::uint8_t[size ? size : 1];
  if (size) std::memcpy(frame, data, size);
  const bool converted = converter.convert(fourcc, frame, size, width, height, stride, out);
  if (converted) {
    FUZZ_CHECK(out.width == width && out.height == height, "picture has the negotiated size");
    FUZZ_CHECK(out.data != nullptr && out.stride == width * 4, "picture rows are whole");
    // Every byte of the picture is readable.
    unsigned sum = 0;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width * 4; ++x) sum += out.data[std::size_t(y) * out.stride + x];
    (void)sum;
  } else {
    FUZZ_CHECK(converter.rejection()[0] != '\0', "a refusal says why");
  }
  delete[] frame;
  return 0;
}
