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
};
