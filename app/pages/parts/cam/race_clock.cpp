/*
 * Keeps race time as a list of running intervals, each holding the race time at which it began.
 * start opens one and pause closes it, storing the total in elapsed_ for the next start to
 * continue from.
 */
#include "app/pages/parts/cam/race_clock.h"

#include <algorithm>

using std::chrono::nanoseconds;

void RaceClock::start(engine::SteadyTime now) {
  if (running_) return;
  running_ = true;
  intervals_.push_back({now, now, elapsed_});
}

void RaceClock::pause(engine::SteadyTime now) {
  if (!running_) return;
  Interval& open = intervals_.back();
  // An instant before the interval's start counts as zero length, so race time does not go back.
  open.to = std::max(now, open.from);
  elapsed_ = open.raceTimeAtFrom + (open.to - open.from);
  running_ = false;
}

void RaceClock::reset() {
  running_ = false;
  intervals_.clear();
  elapsed_ = nanoseconds(0);
}

engine::Millis RaceClock::elapsed(engine::SteadyTime now) const {
  nanoseconds race = elapsed_;
  if (running_) {
    const Interval& open = intervals_.back();
    race = open.raceTimeAtFrom + std::max(nanoseconds(0), now - open.from);
  }
  return std::chrono::duration_cast<engine::Millis>(race);
}

std::optional<nanoseconds> RaceClock::raceTimeAt(engine::SteadyTime t) const {
  for (std::size_t i = 0; i < intervals_.size(); ++i) {
    const Interval& in = intervals_[i];
    const bool open = running_ && i + 1 == intervals_.size();
    // Run from 0 to 10 s and again from 15 s: 17 s gives 10 + 2 = 12 s, while 12 s matches no
    // interval.
    if (t >= in.from && (open || t <= in.to)) return in.raceTimeAtFrom + (t - in.from);
  }
  return std::nullopt;
}

QString RaceClock::format(engine::Millis elapsed) {
  const long long ms = std::max<long long>(0, elapsed.count());
  const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return QStringLiteral("%1:%2:%3")
      .arg(two((ms / 60000) % 60), two((ms / 1000) % 60))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
