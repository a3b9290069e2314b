#include "app/pages/parts/cam/gate_passages.h"

#include <algorithm>

namespace {

// Sightings used for the fit: the most recent ones carry the crossing.
constexpr std::size_t kFitSamples = 12;
// The detector's corners lie a little inside a marker's outline, so its sides read short by
// about this much (pixels); uncorrected, 1/side reached zero early and crossings came out some
// 7 ms early on the median.
constexpr double kSideShortfallPx = 0.75;

}  // namespace

// Frames whose intervals tell how often frames are read.
constexpr std::size_t kRecentFrames = 9;

engine::SteadyTime GatePassages::Open::deadline(engine::SteadyTime gap) const {
  return std::max(lastSeen, crossing) + gap;
}

engine::SteadyTime GatePassages::gapAllowance() const {
  if (recentFrames_.size() < 3) return settings_.gapAllowance;
  std::vector<engine::SteadyTime> intervals;
  for (std::size_t i = 1; i < recentFrames_.size(); ++i)
    intervals.push_back(recentFrames_[i] - recentFrames_[i - 1]);
  std::nth_element(intervals.begin(), intervals.begin() + std::ptrdiff_t(intervals.size() / 2),
                   intervals.end());
  const auto usual = intervals[intervals.size() / 2];
  const auto scaled = std::chrono::duration_cast<engine::SteadyTime>(usual * settings_.gapFrames);
  return std::clamp(scaled, settings_.gapAllowance,
                    std::max(settings_.gapAllowance, settings_.maxGap));
}

std::pair<engine::SteadyTime, bool> GatePassages::estimateCrossing(
    const std::vector<Sample>& samples, engine::SteadyTime maxLead) {
  if (samples.empty()) return {engine::SteadyTime(0), false};
  const engine::SteadyTime lastSeen = samples.back().time;
  // A marker that reads smaller than before while the camera closes in is running off the
  // picture (or behind the gate's frame): those last sightings are no measure of its distance.
  // The fit ends at the last sighting at least as large as every one before it (keeping two).
  std::size_t lastLargest = 0;
  double largest = 0;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i].side >= largest) {
      largest = samples[i].side;
      lastLargest = i;
    }
  const std::size_t end = std::max(lastLargest + 1, std::min<std::size_t>(2, samples.size()));
  const engine::SteadyTime last = samples[end - 1].time;
  const std::size_t from = end > kFitSamples ? end - kFitSamples : 0;
  // Weighted least squares of y = 1/side over t (seconds before the last sighting). A side's
  // error is about a pixel whatever its size, so the error of 1/side falls as 1/side²: weights
  // side⁴ let the large, near sightings decide.
  double sw = 0, st = 0, sy = 0, stt = 0, sty = 0;
  int used = 0;
  for (std::size_t i = from; i < end; ++i) {
    const Sample& s = samples[i];
    if (s.side <= 1) continue;
    const double t = engine::toSeconds(s.time - last);
    const double y = 1.0 / (s.side + kSideShortfallPx);
    const double w = s.side * s.side * s.side * s.side;
    sw += w;
    st += w * t;
    sy += w * y;
    stt += w * t * t;
    sty += w * t * y;
    ++used;
  }
  const double det = sw * stt - st * st;
  if (used < 2 || det <= 0) return {lastSeen, false};
  const double slope = (sw * sty - st * sy) / det;
  const double intercept = (sy - slope * st) / sw;
  if (slope >= 0 || intercept <= 0) return {lastSeen, false};  // not coming closer
  const double lead = -intercept / slope;  // seconds after the last sighting fitted
  // Capped before it becomes a duration: a marker that barely grows puts the crossing so far
  // ahead that its nanoseconds would not fit.
  const engine::SteadyTime crossing =
      last + (lead < engine::toSeconds(maxLead) ? engine::fromSeconds(lead) : maxLead);
  return {std::max(crossing, lastSeen), true};
}

std::vector<GatePassage> GatePassages::onFrame(engine::SteadyTime captureTime,
                                               const std::vector<GateSighting>& sightings) {
  if (recentFrames_.empty() || captureTime > recentFrames_.back()) {
    recentFrames_.push_back(captureTime);
    if (recentFrames_.size() > kRecentFrames) recentFrames_.erase(recentFrames_.begin());
  }
  const engine::SteadyTime gap = gapAllowance();
  // A gate seen several times in one frame (two boards, a reflection) counts once, at its
  // largest.
  std::map<QString, const GateSighting*> largest;
  for (const GateSighting& s : sightings) {
    auto& best = largest[s.gate];
    if (!best || s.side > best->side) best = &s;
  }
  std::vector<QString> reported;
  for (const auto& [gate, s] : largest) {
    auto it = open_.find(gate);
    // A sighting after the gap ran out starts a new passage (the old one is reported below).
    if (it != open_.end() && captureTime > it->second.deadline(gap)) continue;
    if (it == open_.end()) {
      // Within the gap of the passage reported last: the same passage, seen in a frame that came
      // in after a flush had ended it.
      if (const auto ended = ended_.find(gate);
          ended != ended_.end() && captureTime <= ended->second + gap) {
        ended->second = std::max(ended->second, captureTime);
        reported.push_back(gate);
        continue;
      }
      it = open_.emplace(gate, Open{}).first;
      it->second.firstSeen = captureTime;
      it->second.markerId = s->markerId;
    }
    Open& open = it->second;
    open.lastSeen = captureTime;
    open.samples.push_back({captureTime, s->side});
    std::tie(open.crossing, open.extrapolated) = estimateCrossing(open.samples, settings_.maxLead);
  }
  std::vector<GatePassage> ended = closeExpired(captureTime);
  // Sightings skipped above (their gate's earlier passage had just expired) open new passages.
  for (const auto& [gate, s] : largest) {
    if (open_.count(gate) || std::count(reported.begin(), reported.end(), gate)) continue;
    Open open;
    open.firstSeen = open.lastSeen = open.crossing = captureTime;
    open.markerId = s->markerId;
    open.samples.push_back({captureTime, s->side});
    open_.emplace(gate, std::move(open));
  }
  return ended;
}

std::vector<GatePassage> GatePassages::flush(engine::SteadyTime now) {
  return closeExpired(now);
}

std::vector<GatePassage> GatePassages::closeAll() {
  std::vector<GatePassage> ended;
  for (const auto& [gate, open] : open_) ended.push_back(finish(gate, open));
  open_.clear();
  std::sort(ended.begin(), ended.end(),
            [](const GatePassage& a, const GatePassage& b) { return a.crossing < b.crossing; });
  return ended;
}

std::vector<GatePassage> GatePassages::closeExpired(engine::SteadyTime now) {
  const engine::SteadyTime gap = gapAllowance();
  std::vector<GatePassage> ended;
  for (auto it = open_.begin(); it != open_.end();) {
    if (now > it->second.deadline(gap)) {
      ended.push_back(finish(it->first, it->second));
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(ended.begin(), ended.end(),
            [](const GatePassage& a, const GatePassage& b) { return a.crossing < b.crossing; });
  return ended;
}

GatePassage GatePassages::finish(const QString& gate, const Open& open) {
  ended_[gate] = std::max(open.lastSeen, open.crossing);
  return GatePassage{gate,
                     open.markerId,
                     open.crossing,
                     open.firstSeen,
                     open.lastSeen,
                     int(open.samples.size()),
                     open.extrapolated};
}
