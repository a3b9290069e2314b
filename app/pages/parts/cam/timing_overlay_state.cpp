/*
 * Keeps the recent camera events behind a timing overlay and turns them into rates, live outlines
 * and text. The calls that report events also throw old ones away; the const queries take their
 * own `now` and filter again, so their answers stay right between frames, when nothing is pruned.
 * Instants have to be passed in rising order, because the event queues are trimmed from the front
 * only.
 */
#include "app/pages/parts/cam/timing_overlay_state.h"

#include <algorithm>

// Stops at the first event still inside the window, so later entries must not be older. An event
// exactly `kRateWindow` old goes, matching the lower bound in perSecond().
void TimingOverlayState::prune(std::deque<std::pair<engine::SteadyTime, long long>>& events,
                               engine::SteadyTime now) {
  while (!events.empty() && events.front().first <= now - kRateWindow) events.pop_front();
}

double TimingOverlayState::perSecond(
    const std::deque<std::pair<engine::SteadyTime, long long>>& events, engine::SteadyTime now) {
  long long count = 0;
  // At 5000 ms an event from 4000 no longer counts but one from 4001 does; drops of 2 and 3 inside
  // the window add up to 5.
  for (const auto& [at, n] : events)
    if (at > now - kRateWindow && at <= now) count += n;
  return double(count) / std::chrono::duration<double>(kRateWindow).count();
}

void TimingOverlayState::onFrameRead(engine::SteadyTime now, QSize frameSize,
                                     const std::vector<Marker>& markers) {
  frameSize_ = frameSize;
  ++framesRead_;
  reads_.emplace_back(now, 1);
  prune(reads_, now);
  // erase() hands back the next iterator, so the loop stays valid while it removes entries.
  for (auto it = outlines_.begin(); it != outlines_.end();)
    it = it->second.lastSeen + kHold <= now ? outlines_.erase(it) : std::next(it);
  // A marker seen again restarts its hold; if an id comes twice in one frame, the later one wins.
  for (const Marker& marker : markers) outlines_[marker.id] = Outline{marker, now};
}

void TimingOverlayState::onDropped(engine::SteadyTime now, long long count) {
  if (count <= 0) return;
  framesDropped_ += count;
  drops_.emplace_back(now, count);
  prune(drops_, now);
}

void TimingOverlayState::onPassage(const QString& gate, const PassageOutcome& outcome) {
  lastGate_ = gate;
  for (const LapRecord& lap : outcome.laps) {
    if (lap.lap == 0) continue;  // the holeshot starts the first lap
    laps_.push_back(lap);
    if (laps_.size() > kLapsShown) laps_.pop_front();
  }
}

void TimingOverlayState::clearRace() {
  lastGate_.reset();
  laps_.clear();
}

std::vector<TimingOverlayState::Outline> TimingOverlayState::outlines(
    engine::SteadyTime now) const {
  std::vector<Outline> shown;
  // An outline last seen at 1000 ms shows until just before 1150, the instant nextExpiry() gives
  // for it.
  for (const auto& [id, outline] : outlines_)
    if (outline.lastSeen <= now && now < outline.lastSeen + kHold) shown.push_back(outline);
  return shown;
}

std::optional<engine::SteadyTime> TimingOverlayState::nextExpiry(engine::SteadyTime now) const {
  std::optional<engine::SteadyTime> first;
  for (const Outline& outline : outlines(now))
    if (!first || outline.lastSeen + kHold < *first) first = outline.lastSeen + kHold;
  return first;
}

double TimingOverlayState::framesReadPerSecond(engine::SteadyTime now) const {
  return perSecond(reads_, now);
}

double TimingOverlayState::framesDroppedPerSecond(engine::SteadyTime now) const {
  return perSecond(drops_, now);
}

QString TimingOverlayState::lapText(const LapRecord& lap) {
  QString text = QStringLiteral("lap %1  %2 s")
                     .arg(lap.lap)
                     .arg(std::chrono::duration<double>(lap.lapTime).count(), 0, 'f', 3);
  if (lap.flag != LapFlag::none) text += QStringLiteral("  ") + lapFlagText(lap.flag);
  return text;
}

QStringList TimingOverlayState::lines(engine::SteadyTime now) const {
  QStringList lines;
  lines << QStringLiteral("read %1/s  dropped %2/s (%3 in all)")
               .arg(framesReadPerSecond(now), 0, 'f', 0)
               .arg(framesDroppedPerSecond(now), 0, 'f', 0)
               .arg(framesDropped_);
  lines << QStringLiteral("last gate %1").arg(lastGate_ ? *lastGate_ : QStringLiteral("-"));
  for (const LapRecord& lap : laps_) lines << lapText(lap);
  return lines;
}
