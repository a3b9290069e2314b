#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "camhive/plugin/capture_backend.h"

namespace camhive {

/// The size of the picture inside a fitted frame and where it sits.
struct FitRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const FitRect&) const = default;
};

/// Fits pictures into the fixed 640 × 480 BGR frame: scaled with the aspect kept, centred, black
/// around. One fitter serves one camera (one thread); it reuses its scratch buffer, and the frames
/// it handed out once nobody else holds them, between frames.
class FrameFitter {
 public:
  static constexpr int frameWidth = 640;
  static constexpr int frameHeight = 480;
  static constexpr int frameBytes = frameWidth * frameHeight * 3;

  /// Where a `width` × `height` picture lands: the width is the integer part of
  /// min(aspect × 480, 640), the height the integer part of that width ÷ aspect.
  static FitRect fitRect(int width, int height);

  /// Returns a 921,600-byte frame holding `image` fitted and packed blue, green, red. It is one
  /// no earlier result still shares (a frame given back by all its holders is filled again);
  /// only the bars outside the picture are cleared, not the whole frame.
  std::shared_ptr<const std::vector<std::uint8_t>> fit(const BgraImage& image);

 private:
  // Frames their last holder gave back, to be filled again (a few are held at a time: the
  // camera's latest frame, one being copied out). The last holder may let go on any thread; the
  // lock orders its last reads before the next fill.
  struct FramePool {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> free;
  };

  // A frame to fill whose bytes nobody else reads any more; its content is whatever it held.
  std::shared_ptr<std::vector<std::uint8_t>> freeFrame();

  std::vector<std::uint8_t> scaled_;  // BGRA, fitRect's size
  std::shared_ptr<FramePool> pool_ = std::make_shared<FramePool>();
};

}  // namespace camhive
