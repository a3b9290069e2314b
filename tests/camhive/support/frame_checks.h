#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "camhive/plugin/frame_fitter.h"
#include "camhive/support/fake_backend.h"

namespace camhive::testing {

/// The expected colour (blue, green, red) at a pixel inside the picture, or nothing where the
/// scaler may blend.
using Expect = std::function<const std::uint8_t*(int x, int y)>;

/// Checks a 640 × 480 BGR frame pixel by pixel: exactly black outside `rect`, `expect` inside
/// it. Inside, a value may be one less than expected: libyuv's 7-bit filter weights round a flat
/// colour down by one when the scale is not a whole-number ratio.
inline ::testing::AssertionResult fittedAs(const std::vector<std::uint8_t>& frame, FitRect rect,
                                           const Expect& expect) {
  constexpr int w = FrameFitter::frameWidth, h = FrameFitter::frameHeight;
  if (frame.size() != std::size_t(w) * h * 3)
    return ::testing::AssertionFailure() << "frame has " << frame.size() << " bytes";
  static const std::uint8_t kBlack[3] = {0, 0, 0};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside =
          x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      const std::uint8_t* want = inside ? expect(x - rect.x, y - rect.y) : kBlack;
      if (!want) continue;
      const std::uint8_t* got = &frame[(std::size_t(y) * w + x) * 3];
      const auto off = [&](int c) {
        return inside ? !(got[c] == want[c] || got[c] + 1 == want[c]) : got[c] != want[c];
      };
      if (off(0) || off(1) || off(2)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(got[0]) << "," << int(got[1]) << ","
               << int(got[2]) << " instead of " << int(want[0]) << "," << int(want[1]) << ","
               << int(want[2]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

/// The quadrant picture of `quadrants()` scaled into `rect`, allowing a seam of 2 pixels.
inline Expect quadrantsIn(FitRect rect) {
  return [rect](int x, int y) -> const std::uint8_t* {
    const int midX = rect.width / 2, midY = rect.height / 2;
    if (std::abs(x - midX) <= 2 || std::abs(y - midY) <= 2) return nullptr;
    return kQuadrant[(y >= midY) * 2 + (x >= midX)];
  };
}

/// One colour everywhere inside the picture.
inline Expect solidIn(const std::uint8_t* colour) {
  return [colour](int, int) { return colour; };
}

}  // namespace camhive::testing
