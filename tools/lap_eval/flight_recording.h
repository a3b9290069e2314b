#pragma once

#include <string>
#include <vector>

#include "camhive/plugin/virtual/synthetic_options.h"

/// One gate crossing of a recorded synthetic flight, from its flight plan.
struct TrueCrossing {
  std::string gate;
  /// When the camera crossed the gate's plane, in seconds from the recording's start.
  double seconds = 0;
  /// The lap the leg belongs to (0: the holeshot's leg).
  int lap = 0;
  /// The crossing the lap count rests on: the holeshot or the start/finish crossing ending `lap`.
  bool lapLine = false;
};

/// A recording of a synthetic flight and its truth.
struct FlightRecording {
  std::vector<TrueCrossing> crossings;
  int frames = 0;
  /// Empty on success; otherwise why the file could not be written, naming it.
  std::string error;
};

/// Flies synthetic camera `camera` (0-based) of `options` (its own clock is stepped, so the
/// recording does not depend on the machine's speed) for at least `seconds` and on to the end of
/// the leg then under way, so the file never ends inside a gate approach; writes its 640 × 480
/// pictures at the flight's frame rate to `path` as H.264 (the container follows the extension).
FlightRecording recordSyntheticFlight(const std::string& path, camhive::SyntheticOptions options,
                                      int camera, double seconds);

/// The truth as tab-separated lines: gate, crossing seconds (four decimals), lap, and 1 for a lap
/// line crossing (else 0), after a header line starting with '#'.
std::string truthText(const FlightRecording& recording);
