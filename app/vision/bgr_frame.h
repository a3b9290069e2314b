#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// A camera frame's bytes as the camera plug-in delivers them: `width` × `height` pixels of three
/// bytes each (blue, green, red), rows top-down with no gaps. Does not own the bytes.
struct BgrFrameRef {
  const std::uint8_t* data = nullptr;
  std::size_t byteCount = 0;
  int width = 0;
  int height = 0;
};

/// Empty when `frame` is well formed: a positive size and exactly width × height × 3 bytes.
/// Otherwise says what is wrong, for the "Error: " log line; such a frame is never read.
std::string bgrFrameError(const BgrFrameRef& frame);
