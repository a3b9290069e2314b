#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "camhive/plugin/plugin_log.h"
#include "engine/core/steady_time.h"

namespace camhive {

/// The pixel format code of replayed frames: 32-bit B, G, R, A in memory ('AR24').
constexpr std::uint32_t kReplayFourcc = 0x34325241;

/// Video files played as cameras.
struct ReplayOptions {
  /// One camera per file, in this order.
  std::vector<std::string> files;
  /// Start over at the end of a file; otherwise the camera delivers nothing more after its last
  /// frame (the last frame stays the camera's newest).
  bool loop = false;
  /// When set, frames come only from `ReplayBackend::step`, on the caller's thread.
  bool manualClock = false;
  /// The instant a stream starts (virtual time in tests); unset: the monotonic clock.
  std::function<engine::SteadyTime()> clock;
  /// Where a file that cannot be played and a frame that cannot be decoded are reported.
  LogSink log;
};

}  // namespace camhive
