#include "camhive/plugin/virtual/flight_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camhive/plugin/virtual/seeded_random.h"

namespace camhive {

namespace {
constexpr double kApproachSeconds = 2.2;
constexpr double kTurnSeconds = 0.6;
}  // namespace

FlightPlan::FlightPlan(std::uint64_t seed, const SyntheticOptions& options)
    : seed_(seed),
      gateCount_(std::max(1, int(options.gates.size()))),
      framesPerSecond_(options.framesPerSecond > 0 ? options.framesPerSecond : 30),
      noSignalChance_(std::clamp(options.noSignalChance, 0.0, 1.0)),
      blackNoSignalShare_(std::clamp(options.blackNoSignalShare, 0.0, 1.0)),
      markerYawDeg_(std::clamp(options.markerYawDeg, 0.0, 80.0)),
      occlusionChance_(std::clamp(options.occlusionChance, 0.0, 1.0)),
      staticBurstChance_(std::clamp(options.staticBurstChance, 0.0, 1.0)),
      nextGateInViewChance_(std::clamp(options.nextGateInViewChance, 0.0, 1.0)),
      quickStartFinishChance_(std::clamp(options.quickStartFinishChance, 0.0, 1.0)),
      circleBackChance_(std::clamp(options.circleBackChance, 0.0, 1.0)),
      missedStartFinishChance_(std::clamp(options.missedStartFinishChance, 0.0, 1.0)),
      crashInLap_(std::max(0, options.crashInLap)) {
  SeededRandom random = SeededRandom::derive(seed_, 0);
  pace_ = random.uniform(0.85, 1.2);
  // The track is built once and flown by every camera of the run: which gate stands straight
  // behind which, and how far, comes from the run's seed and the gate, never from the lap.
  nextGap_.assign(std::size_t(gateCount_), 0);
  for (int gate = 0; gate < gateCount_; ++gate) {
    SeededRandom track = SeededRandom::derive(options.seed ^ 0x7AC3B0A2Dull, std::uint64_t(gate));
    const double quick = track.unit(), inView = track.unit(), quickGap = track.uniform(2.5, 4.0),
                 gap = track.uniform(4.0, 8.0);
    if (gate == gateCount_ - 1 && quick < quickStartFinishChance_)
      nextGap_[std::size_t(gate)] = quickGap;
    else if (inView < nextGateInViewChance_)
      nextGap_[std::size_t(gate)] = gap;
  }
}

FlightLeg FlightPlan::makeLeg(int index, const FlightLeg* previous) const {
  SeededRandom random = SeededRandom::derive(seed_, std::uint64_t(index) + 1);
  FlightLeg leg;
  leg.index = index;
  leg.startFrame = previous ? previous->endFrame() : 0;
  if (!previous) {
    leg.gateIndex = 0;
    leg.lap = 0;
  } else {
    leg.repeat = previous->circleBack;
    leg.gateIndex = leg.repeat ? previous->gateIndex : (previous->gateIndex + 1) % gateCount_;
    leg.lap = previous->lapLine ? previous->lap + 1 : previous->lap;
  }
  leg.lapLine = leg.gateIndex == 0 && !leg.repeat;
  if (leg.lapLine && index > 0 && crashInLap_ > 0 && leg.lap == crashInLap_) {
    // Down in the grass after the last gate: the lap is never completed.
    leg.crashed = true;
    leg.lapLine = false;
    leg.turnFrames = 1 << 30;
    return leg;
  }
  const double jitter = random.uniform(0.85, 1.15);
  leg.approachFrames =
      std::max(10, int(std::lround(kApproachSeconds * pace_ * jitter * framesPerSecond_)));
  leg.turnFrames = std::max(
      3, int(std::lround(kTurnSeconds * pace_ * random.uniform(0.7, 1.4) * framesPerSecond_)));
  // The pilot aims for the middle of the opening, give or take.
  leg.gateX = random.uniform(-0.3, 0.3);
  leg.gateY = random.uniform(-0.15, 0.15);
  leg.rollDeg = random.uniform(-10, 10);
  const double signal = random.unit();
  leg.noSignal = index > 0 && signal < noSignalChance_;
  // Drawn after the draws above, so the venue conditions leave a seed's flight as it was.
  leg.blackSignal = leg.noSignal && random.unit() < blackNoSignalShare_;
  leg.yawDeg = random.uniform(-markerYawDeg_, markerYawDeg_);
  const double cover = random.unit();
  const double share = random.uniform(0.15, 0.5);
  const int edge = int(random.next() % 4);
  if (cover < occlusionChance_) {
    leg.occluded = share;
    leg.occludedEdge = edge;
  }

  // The hard cases come from a stream of their own, so a flight without them stays as it was.
  SeededRandom hard = SeededRandom::derive(seed_ ^ 0x1A9713E5ull, std::uint64_t(index) + 1);
  const double burst = hard.unit(), burstSeconds = hard.uniform(0.1, 0.4),
               burstEnd = hard.uniform(0.3, 0.75);
  const double missed = hard.unit(), circle = hard.unit();
  // Two draws once made per leg for the track's layout (now drawn per track), kept so the draws
  // after them stay as they were.
  hard.next();
  hard.next();
  const double circleTurn = hard.uniform(0.4, 0.8), circleStart = hard.uniform(4.0, 7.0);

  if (previous && previous->nextStart > 0) {
    // Nearer than usual: the pilot keeps the speed of the leg before.
    leg.startDistance = previous->nextStart;
    const double metresPerFrame =
        (previous->startDistance - passDistance) / std::max(1, previous->approachFrames);
    leg.approachFrames =
        std::max(3, int(std::lround((leg.startDistance - passDistance) / metresPerFrame)));
  }
  // A burst ends while the marker is still in the picture (it leaves at about three quarters of
  // the approach), where it hides sightings.
  if (burst < staticBurstChance_) {
    leg.burstFrames = std::max(1, int(std::lround(burstSeconds * framesPerSecond_)));
    const int end = std::max(leg.burstFrames, int(std::lround(burstEnd * leg.approachFrames)));
    leg.burstStart = std::min(end, leg.approachFrames) - leg.burstFrames;
  }
  if (leg.lapLine && index > 0 && missed < missedStartFinishChance_) leg.noSignal = true;

  // What follows this gate: a circle back through gate "1" (the pilot's choice that lap), or the
  // next gate straight on and in view (the track's: the same every lap; behind the last gate,
  // the start/finish). Never before a crash.
  const int nextGate = (leg.gateIndex + 1) % gateCount_;
  const int lapAfter = leg.lapLine ? leg.lap + 1 : leg.lap;
  const bool crashNext = crashInLap_ > 0 && nextGate == 0 && lapAfter == crashInLap_;
  const double trackGap = nextGap_[std::size_t(leg.gateIndex)];
  if (leg.lapLine && circle < circleBackChance_) {
    leg.circleBack = true;
    leg.turnFrames = int(std::lround(circleTurn * framesPerSecond_));
    leg.nextStart = circleStart;
  } else if (!crashNext && trackGap > 0) {
    leg.turnFrames = 0;
    leg.nextGap = trackGap;
    leg.nextStart = passDistance + trackGap;
  }
  return leg;
}

const FlightLeg& FlightPlan::legLocked(int index) const {
  while (int(legs_.size()) <= index) {
    // After a crash there is nothing more to fly.
    if (!legs_.empty() && legs_.back().crashed) return legs_.back();
    legs_.push_back(makeLeg(int(legs_.size()), legs_.empty() ? nullptr : &legs_.back()));
  }
  return legs_[std::size_t(index)];
}

FlightLeg FlightPlan::leg(int index) const {
  std::lock_guard lock(mutex_);
  return legLocked(std::max(0, index));
}

double FlightPlan::crossingFrame(const FlightLeg& leg) {
  if (leg.crashed) return std::numeric_limits<double>::infinity();
  return double(leg.startFrame) +
         leg.approachFrames * leg.startDistance / (leg.startDistance - passDistance);
}

std::vector<FlightLeg> FlightPlan::crossedBefore(double frame) const {
  std::vector<FlightLeg> crossed;
  for (int i = 0;; ++i) {
    const FlightLeg l = leg(i);
    if (l.index != i || crossingFrame(l) >= frame) break;
    crossed.push_back(l);
  }
  return crossed;
}

CameraView FlightPlan::view(std::int64_t frame) const {
  frame = std::max<std::int64_t>(0, frame);
  FlightLeg leg, next;
  {
    std::lock_guard lock(mutex_);
    legLocked(0);
    while (legs_.back().endFrame() <= frame) legLocked(int(legs_.size()));
    const auto after =
        std::upper_bound(legs_.begin(), legs_.end(), frame,
                         [](std::int64_t f, const FlightLeg& l) { return f < l.startFrame; });
    leg = *(after - 1);
    if (leg.nextGap > 0) next = legLocked(leg.index + 1);
  }
  CameraView view;
  view.leg = leg;
  const double t = double(frame - leg.startFrame);
  const double seconds = t / framesPerSecond_;
  if (leg.crashed) {
    view.rollDeg = 75;  // on its side in the grass, nothing moves
    return view;
  }
  // A little wobble on top of the leg's roll, as a hand on the sticks gives.
  view.rollDeg = leg.rollDeg + 3.0 * std::sin(seconds * 2.3 + leg.index);
  if (t < leg.approachFrames) {
    view.gateAhead = true;
    view.distance =
        leg.startDistance + (passDistance - leg.startDistance) * (t / leg.approachFrames);
    view.pan = 0.02 * std::sin(seconds * 1.7 + leg.index);
    view.staticBurst = t >= leg.burstStart && t < leg.burstStart + leg.burstFrames;
    if (leg.nextGap > 0) {
      view.nextGate = next.gateIndex;
      view.nextX = next.gateX;
      view.nextY = next.gateY;
      view.nextDistance = view.distance + leg.nextGap;
    }
  } else {
    // The turn towards the next gate sweeps the scenery sideways.
    const double u = (t - leg.approachFrames) / std::max(1, leg.turnFrames);
    view.pan = (leg.index % 2 ? -0.6 : 0.6) * u;
  }
  return view;
}

}  // namespace camhive
