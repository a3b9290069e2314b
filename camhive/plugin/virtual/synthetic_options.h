#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/plugin_log.h"

namespace camhive {

/// One gate of the synthetic track: its name and the id of its ArUco marker (4×4, 100 ids).
struct SyntheticGate {
  std::string name;
  int markerId = 0;
};

/// The pixel format code of synthetic frames: 32-bit B, G, R, A in memory ('AR24').
constexpr std::uint32_t kSyntheticFourcc = 0x34325241;

/// One frame a synthetic camera delivered: when, and which marker it shows (the ground truth).
struct FrameStamp {
  int camera = 0;  // the camera's number, 1 for "Synthetic Camera 1"
  std::int64_t frame = 0;
  int markerId = -1;        // -1: no marker in view
  double markerSide = 0;    // pixels
  double visibleShare = 0;  // 0..1
  std::chrono::steady_clock::time_point deliveredAt;
  /// The frame's own instant: the stream's start plus the frame's index over the frame rate.
  engine::SteadyTime captureTime{0};
};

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
  /// With a manual clock: the instant a stream's first frame is stepped (virtual time in tests);
  /// frame i is then captured at that instant plus i over the frame rate. Unset: the monotonic
  /// clock.
  std::function<engine::SteadyTime()> clock;
  /// Grain and streaks of an analog video link.
  bool analogNoise = false;
  /// Smear of the marker while it rushes past.
  bool motionBlur = false;
  /// Chance (0..1) that the link drops to static for a whole gate approach (never the first).
  double noSignalChance = 0;

  // Venue conditions beyond a good analog link; all off by default.

  /// Grain strength with `analogNoise` (1 is a good link, 3 a weak one at the far end of the
  /// track).
  double noiseStrength = 1;
  /// Share (0..1) of lost-signal approaches whose receiver shows black instead of static.
  double blackNoSignalShare = 0;
  /// JPEG quality (1..100) every picture passes through, as behind a digital receiver or an MJPEG
  /// capture stick; 0 leaves pictures uncompressed.
  int jpegQuality = 0;
  /// Interlaced analog video: the two fields of a picture are a few pixels apart (combing), and
  /// now and then the picture tears sideways below a random line.
  bool interlaceTearing = false;
  /// Marker side relative to the standard 0.4 m board: smaller boards read as small markers
  /// from further away.
  double markerScale = 1;
  /// Largest angle (degrees) by which a gate's board is turned away from the camera, drawn per
  /// gate approach: the marker is foreshortened in perspective.
  double markerYawDeg = 0;
  /// Chance (0..1) that something in front (a pole, a flag) covers part of the marker for a
  /// whole gate approach.
  double occlusionChance = 0;

  // What makes lap timing hard; all off by default. The flight plan knows every gate crossing
  // (FlightPlan::crossingFrame) and which ones end a lap, so a benchmark can check its laps.

  /// Chance (0..1) that static hides the picture for 100–400 ms during a gate approach.
  double staticBurstChance = 0;
  /// Chance (0..1), per gate of the track, that the next gate stands straight on, 4–8 m behind
  /// it: its smaller marker is in view through the current gate, and the camera flies on without
  /// a turn. Drawn once per run (from `seed`), so every lap and every camera flies the same track.
  double nextGateInViewChance = 0;
  /// Chance (0..1) that the track's start/finish gate stands straight on, 2.5–4 m behind the last
  /// gate (drawn once per run, like the gates in view): gate "1" is read while (or within 300 ms
  /// of when) the last gate's marker still is, and crossed about half a second after it.
  double quickStartFinishChance = 0;
  /// Chance (0..1) that the pilot circles back after crossing gate "1" and passes it again 1–2 s
  /// later before going on; that second crossing ends no lap.
  double circleBackChance = 0;
  /// Chance (0..1) that the start/finish marker cannot be read for a whole approach (static on
  /// the link, never the first one); the crossing still ends a lap.
  double missedStartFinishChance = 0;
  /// When set (1, 2, …), the pilot crashes after the last gate of that lap: the flight stops
  /// there, the camera lies in the grass, and the lap is never completed.
  int crashInLap = 0;

  /// When set, told of every frame once the capture callback has taken it, on the delivering
  /// thread: lets a benchmark time a marker from the camera to the application's gate event.
  std::function<void(const FrameStamp&)> onFrameDelivered;
  /// Receives the cameras' diagnostic lines (a frame dropped on its way); none when empty.
  LogSink log;
};

}  // namespace camhive
