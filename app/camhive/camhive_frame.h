#pragma once

#include <cstdint>
#include <vector>

/// One camera frame as the plug-in sends it: `width` × `height` (640 × 480), 3 bytes per pixel in
/// blue, green, red order, rows top-down without padding.
struct CamhiveFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgbData;
  int camNum = 0;
  /// When the frame was captured, on the monotonic clock (engine::SteadyTime); zero when the
  /// plug-in did not say.
  std::int64_t captureTimeNs = 0;
  /// The frame's number within its camera session; -1 when the plug-in did not say. Gaps between
  /// fetched frames are frames captured and never read.
  std::int64_t sequence = -1;
};
