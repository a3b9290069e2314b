#include "camhive/plugin/virtual/flight_plan.h"

#include <algorithm>
#include <cmath>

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
      occlusionChance_(std::clamp(options.occlusionChance, 0.0, 1.0)) {
  SeededRandom random = SeededRandom::derive(seed_, 0);
  pace_ = random.uniform(0.85, 1.2);
}

FlightLeg FlightPlan::makeLeg(int index, std::int64_t startFrame) const {
  SeededRandom random = SeededRandom::derive(seed_, std::uint64_t(index) + 1);
  FlightLeg leg;
  leg.index = index;
  leg.gateIndex = index % gateCount_;
  leg.startFrame = startFrame;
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
  return leg;
}

const FlightLeg& FlightPlan::legLocked(int index) const {
  while (int(legs_.size()) <= index) {
    const std::int64_t start = legs_.empty() ? 0 : legs_.back().endFrame();
    legs_.push_back(makeLeg(int(legs_.size()), start));
  }
  return legs_[std::size_t(index)];
}

FlightLeg FlightPlan::leg(int index) const {
  std::lock_guard lock(mutex_);
  return legLocked(std::max(0, index));
}

CameraView FlightPlan::view(std::int64_t frame) const {
  frame = std::max<std::int64_t>(0, frame);
  FlightLeg leg;
  {
    std::lock_guard lock(mutex_);
    legLocked(0);
    while (legs_.back().endFrame() <= frame) legLocked(int(legs_.size()));
    const auto after =
        std::upper_bound(legs_.begin(), legs_.end(), frame,
                         [](std::int64_t f, const FlightLeg& l) { return f < l.startFrame; });
    leg = *(after - 1);
  }
  CameraView view;
  view.leg = leg;
  const double t = double(frame - leg.startFrame);
  const double seconds = t / framesPerSecond_;
  // A little wobble on top of the leg's roll, as a hand on the sticks gives.
  view.rollDeg = leg.rollDeg + 3.0 * std::sin(seconds * 2.3 + leg.index);
  if (t < leg.approachFrames) {
    view.gateAhead = true;
    view.distance = startDistance + (passDistance - startDistance) * (t / leg.approachFrames);
    view.pan = 0.02 * std::sin(seconds * 1.7 + leg.index);
  } else {
    // The turn towards the next gate sweeps the scenery sideways.
    const double u = (t - leg.approachFrames) / std::max(1, leg.turnFrames);
    view.pan = (leg.index % 2 ? -0.6 : 0.6) * u;
  }
  return view;
}

}  // namespace camhive
