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
  /// The largest width or height accepted, far above any camera's.
  static constexpr int kMaxSide = 8192;

  /// Converts `size` bytes of a picture in the negotiated `width` × `height` (rows `stride` bytes
  /// apart for YUYV); false, with rejection() set, when the buffer is short, its own header
  /// claims another size or it does not decode. Nothing is allocated for a frame before its
  /// size is checked. `out` stays valid until the next call.
  bool convert(std::uint32_t fourcc, const std::uint8_t* data, std::size_t size, int width,
               int height, int stride, BgraImage& out);
  /// Why the last convert() returned false.
  const char* rejection() const { return rejection_; }

 private:
  bool convertYuyv(const std::uint8_t* data, std::size_t size, int width, int height, int stride,
                   BgraImage& out);
  bool convertMjpeg(const std::uint8_t* data, std::size_t size, int width, int height,
                    BgraImage& out);
  bool reject(const char* why) {
    rejection_ = why;
    return false;
  }

  std::vector<std::uint8_t> bgra_;
  void* jpeg_ = nullptr;  // tjhandle
  const char* rejection_ = "";
};

}  // namespace camhive
