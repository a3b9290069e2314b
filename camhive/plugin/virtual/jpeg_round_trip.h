#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace camhive {

/// Puts a BGRA picture through JPEG compression and back, in place: the blocks, ringing and
/// colour bleeding of a digital receiver or an MJPEG capture stick. One per renderer; it reuses
/// its encoder, decoder and buffer.
class JpegRoundTrip {
 public:
  JpegRoundTrip();
  ~JpegRoundTrip();
  JpegRoundTrip(const JpegRoundTrip&) = delete;
  JpegRoundTrip& operator=(const JpegRoundTrip&) = delete;

  /// Compresses `bgra` (8-bit, 4 channels) at `quality` (1..100, 4:2:0 chroma) and decodes it
  /// back into the same pixels. False, with the picture untouched, when the codec refuses.
  bool apply(cv::Mat& bgra, int quality);

 private:
  void* encoder_ = nullptr;  // tjhandle
  void* decoder_ = nullptr;  // tjhandle
  std::vector<std::uint8_t> decoded_;
};

}  // namespace camhive
