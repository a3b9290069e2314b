#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/steady_time.h"

namespace camhive {

/// One converted camera frame: 640 × 480, 3 bytes per pixel (blue, green, red), rows top-down
/// without padding. Copies share the bytes, which never change once stored.
struct FrameData {
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> rgbData;
  /// When the frame was captured (monotonic clock).
  engine::SteadyTime captureTime{0};
  /// Frame number within the camera's session, counting every frame captured (stored or not),
  /// so a reader sees from gaps how many it never fetched.
  std::int64_t sequence = 0;
};

}  // namespace camhive
