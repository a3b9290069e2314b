#pragma once

#include <chrono>
#include <ctime>

namespace engine {

/// An instant on the monotonic clock (CLOCK_MONOTONIC), in nanoseconds since an unspecified
/// origin. Camera frames carry their capture instant on this clock (V4L2 stamps buffers on it), so
/// a frame's capture time and the race clock can be compared exactly. Zero means "unknown".
using SteadyTime = std::chrono::nanoseconds;

/// The monotonic clock now.
inline SteadyTime steadyClockNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

inline double toSeconds(SteadyTime t) {
  return std::chrono::duration<double>(t).count();
}

inline SteadyTime fromSeconds(double s) {
  return std::chrono::duration_cast<SteadyTime>(std::chrono::duration<double>(s));
}

}  // namespace engine
