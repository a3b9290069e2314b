#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camhive/plugin/capture_backend.h"

namespace camhive {

/// One gate of the synthetic track: its name and the id of its ArUco marker (4×4, 100 ids).
struct SyntheticGate {
  std::string name;
  int markerId = 0;
};

/// The pixel format code of synthetic frames: 32-bit B, G, R, A in memory ('AR24').
constexpr std::uint32_t kSyntheticFourcc = 0x34325241;

/// How the synthetic cameras look and behave.
struct SyntheticOptions {
  int cameras = 0;
  /// Seeds the whole run; camera n flies its own plan, derived from this seed and n.
  std::uint64_t seed = 1;
  std::vector<PixelFormat> formats = {
      {1280, 720, kSyntheticFourcc}, {640, 480, kSyntheticFourcc}, {1920, 1080, kSyntheticFourcc}};
  /// The track's gates in flying order.
  std::vector<SyntheticGate> gates = {{"1", 67}, {"2", 21}, {"3", 20},
                                      {"4", 57}, {"5", 51}, {"6", 73}};
  double framesPerSecond = 30;
  /// When set, frames come only from `SyntheticBackend::step`, on the caller's thread.
  bool manualClock = false;
  /// Grain and streaks of an analog video link.
  bool analogNoise = false;
  /// Smear of the marker while it rushes past.
  bool motionBlur = false;
  /// Chance (0..1) that the link drops to static for a whole gate approach (never the first).
  double noSignalChance = 0;
};

}  // namespace camhive
