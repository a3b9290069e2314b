#include "app/pages/parts/cam/race_clock.h"

#include <algorithm>

void RaceClock::start(engine::Millis now) {
  if (running_) return;
  running_ = true;
  startedAt_ = now - elapsed_;
}

void RaceClock::pause(engine::Millis now) {
  if (!running_) return;
  elapsed_ = now - startedAt_;
  running_ = false;
}

void RaceClock::reset() {
  running_ = false;
  elapsed_ = engine::Millis(0);
}

engine::Millis RaceClock::elapsed(engine::Millis now) const {
  return running_ ? now - startedAt_ : elapsed_;
}

QString RaceClock::format(engine::Millis elapsed) {
  const long long ms = std::max<long long>(0, elapsed.count());
  const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return QStringLiteral("%1:%2:%3")
      .arg(two((ms / 60000) % 60), two((ms / 1000) % 60))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
