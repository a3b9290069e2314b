#pragma once

#include <cstdint>
#include <memory>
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
/// around. One fitter serves one camera; it reuses its scratch buffer between frames.
class FrameFitter {
 public:
  static constexpr int frameWidth = 640;
  static constexpr int frameHeight = 480;
  static constexpr int frameBytes = frameWidth * frameHeight * 3;

  /// Where a `width` × `height` picture lands: the width is the integer part of
  /// min(aspect × 480, 640), the height the integer part of that width ÷ aspect.
  static FitRect fitRect(int width, int height);

  /// Returns a new 921,600-byte frame holding `image` fitted and packed blue, green, red.
  std::shared_ptr<const std::vector<std::uint8_t>> fit(const BgraImage& image);

 private:
  std::vector<std::uint8_t> scaled_;  // BGRA, fitRect's size
};

}  // namespace camhive
