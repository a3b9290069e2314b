#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// One gate approach of a synthetic flight: the gate comes closer and grows, slides out of view as
/// the camera passes under its marker, then the camera turns towards the next gate.
struct FlightLeg {
  int index = 0;      // legs flown before this one
  int gateIndex = 0;  // position in the gate list
  std::int64_t startFrame = 0;
  int approachFrames = 0;    // the gate is ahead
  int turnFrames = 0;        // passed; no gate in view
  double gateX = 0;          // opening centre off the flight line, metres (right is positive)
  double gateY = 0;          // metres (down is positive)
  double rollDeg = 0;        // camera roll during the approach
  bool noSignal = false;     // the video link is lost for the whole leg
  bool blackSignal = false;  // a lost link shows black rather than static
  double yawDeg = 0;         // the gate's board turned away from the camera
  double occluded = 0;       // share of the marker's side covered from one edge (0: none)
  int occludedEdge = 0;      // that edge: 0 top, 1 right, 2 bottom, 3 left

  // The hard cases of lap timing (see SyntheticOptions); the defaults leave a leg as above.
  double startDistance = 14;  // metres to the gate when the approach starts
  int burstStart = 0;         // approach frames from which static hides the picture …
  int burstFrames = 0;        // … for this many frames (0: none)
  double nextGap = 0;    // the next gate stands this far straight behind this one, in view (0: not)
  double nextStart = 0;  // the next leg starts this near its gate, metres (0: startDistance)
  bool circleBack = false;  // after this gate "1" the pilot comes round and passes it again
  bool repeat = false;      // this leg passes the same gate again (a circle back)
  bool crashed = false;     // the pilot crashed: no gate any more, the flight stops here
  /// The lap this leg belongs to: the first leg (the holeshot) is lap 0, the gates after it and
  /// the start/finish crossing that closes them lap 1, and so on.
  int lap = 0;
  /// This leg's crossing is one the lap count rests on: the holeshot (lap 0) or the crossing of
  /// gate "1" that completes lap `lap`. A circled-back pass of gate "1" is not.
  bool lapLine = false;

  std::int64_t endFrame() const { return startFrame + approachFrames + turnFrames; }
};

/// The camera's state at one frame.
struct CameraView {
  FlightLeg leg;
  bool gateAhead = false;
  double distance = 0;  // metres from the camera to the gate plane
  double rollDeg = 0;
  double pan = 0;            // sideways drift of the scenery, in frame widths
  bool staticBurst = false;  // static hides this frame (a burst during the approach)
  // The next gate, in view through this one (nextGate -1: none).
  int nextGate = -1;
  double nextX = 0, nextY = 0;  // its opening centre off the flight line, metres
  double nextDistance = 0;      // metres from the camera to it
};

/// The deterministic flight of one synthetic camera: laps over the gate list at the camera's own
/// pace, every leg drawn from the seed, so a seed always flies the same run. Thread-safe.
class FlightPlan {
 public:
  /// Distance at which a leg starts and at which the camera passes the gate, metres.
  static constexpr double startDistance = 14.0;
  static constexpr double passDistance = 0.4;

  /// Uses the gate count, frame rate and chances of `options`; the legs come from `seed` (the
  /// camera's), the track's layout (which gate stands in view behind which) from `options.seed`,
  /// so the cameras of one run fly the same track.
  FlightPlan(std::uint64_t seed, const SyntheticOptions& options);

  /// Leg number `index` (0 is the first gate of the first lap).
  FlightLeg leg(int index) const;
  /// The camera's state at `frame` (frame 0 is the start of leg 0).
  CameraView view(std::int64_t frame) const;
  /// The camera's speed relative to the others (1 is the nominal pace; larger is slower).
  double pace() const { return pace_; }

  /// The instant, in frames since the stream started (not a whole number), at which the camera
  /// crosses the plane of `leg`'s gate: the distance falls linearly from the leg's start distance
  /// to `passDistance` over the approach and reaches zero there. A crashed leg crosses nothing
  /// (infinity).
  static double crossingFrame(const FlightLeg& leg);
  /// The legs whose gate the camera has crossed before frame `frame` (continuous), in order.
  std::vector<FlightLeg> crossedBefore(double frame) const;

 private:
  FlightLeg makeLeg(int index, const FlightLeg* previous) const;
  const FlightLeg& legLocked(int index) const;

  std::uint64_t seed_;
  int gateCount_;
  double framesPerSecond_;
  double noSignalChance_;
  double blackNoSignalShare_;
  double markerYawDeg_;
  double occlusionChance_;
  double staticBurstChance_;
  double nextGateInViewChance_;
  double quickStartFinishChance_;
  double circleBackChance_;
  double missedStartFinishChance_;
  int crashInLap_;
  double pace_;
  // Per gate index, how far behind it the next gate stands straight on, in view (0: not).
  std::vector<double> nextGap_;
  mutable std::mutex mutex_;
  mutable std::vector<FlightLeg> legs_;  // guarded by mutex_; grows as the flight goes on
};

}  // namespace camhive
