#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace camhive {

/// One converted camera frame: 640 × 480, 3 bytes per pixel (blue, green, red), rows top-down
/// without padding. Copies share the bytes, which never change once stored.
struct FrameData {
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> rgbData;
};

}  // namespace camhive
