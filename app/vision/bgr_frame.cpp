/*
 * Checks a frame's size, then byte count, then pointer, and reports the first failure. Size comes
 * first because a negative dimension cast to unsigned would give a meaningless expected count; 640
 * x 480 needs 921600.
 */
#include "app/vision/bgr_frame.h"

std::string bgrFrameError(const BgrFrameRef& frame) {
  if (frame.width <= 0 || frame.height <= 0)
    return "frame size " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
           " is empty";
  // 64-bit product: two int dimensions cannot overflow it.
  const std::uint64_t expected = std::uint64_t(frame.width) * std::uint64_t(frame.height) * 3;
  if (frame.byteCount != expected)
    return "frame of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
           " needs " + std::to_string(expected) + " bytes, got " + std::to_string(frame.byteCount);
  if (!frame.data) return "frame has no bytes";
  return {};
}
