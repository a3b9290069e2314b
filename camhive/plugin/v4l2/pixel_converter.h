#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "camhive/plugin/capture_backend.h"

namespace camhive {

/// Turns captured V4L2 buffers (YUYV through libyuv, MJPEG through libjpeg-turbo) into BGRA. One
/// converter per stream: it keeps its output buffer and decoder between frames.
class PixelConverter {
 public:
  PixelConverter();
  ~PixelConverter();
  PixelConverter(const PixelConverter&) = delete;
  PixelConverter& operator=(const PixelConverter&) = delete;

  /// True for the pixel formats `convert` understands.
  static bool supports(std::uint32_t fourcc);
  /// Converts `size` bytes of a `width` × `height` picture (rows `stride` bytes apart for YUYV);
  /// false when the buffer is short or does not decode. `out` stays valid until the next call.
  bool convert(std::uint32_t fourcc, const std::uint8_t* data, std::size_t size, int width,
               int height, int stride, BgraImage& out);

 private:
  bool convertYuyv(const std::uint8_t* data, std::size_t size, int width, int height, int stride,
                   BgraImage& out);
  bool convertMjpeg(const std::uint8_t* data, std::size_t size, BgraImage& out);

  std::vector<std::uint8_t> bgra_;
  void* jpeg_ = nullptr;  // tjhandle
};

}  // namespace camhive
