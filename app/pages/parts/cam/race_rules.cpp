/*
 * Follows the race controls to switch the countdown and detection, and feeds the race book.
 * started_ survives a STOP, so the next START counts as a resume. Races are closed before saving
 * because saveAll writes only closed ones.
 */
#include "app/pages/parts/cam/race_rules.h"

#include <algorithm>

#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_book.h"
#include "app/state/shared_values.h"

RaceRules::RaceRules(SharedValues& values, RaceBook& book, std::function<void(bool)> showCountdown)
    : values_(values), book_(book), showCountdown_(std::move(showCountdown)) {}

void RaceRules::onCamControl(ControlType type) {
  switch (type) {
    case ControlType::start:
      // On a resume the countdown must not show again, nor the journal get a second start line.
      if (started_) return;
      started_ = true;
      showCountdown_(true);
      values_.isAruco = true;
      book_.journal({QStringLiteral("start"), QString::number(values_.lapCount)});
      break;
    case ControlType::stop:
      if (!started_) return;
      showCountdown_(false);
      values_.isAruco = false;
      book_.journal({QStringLiteral("stop")});
      break;
    case ControlType::restart:
    case ControlType::finish:
      showCountdown_(false);
      started_ = false;
      values_.isAruco = false;
      book_.closeRace();
      book_.saveAll();
      break;
  }
}

void RaceRules::onGatePassage(const GatePassageEvent& event) {
  // Pilots match by object identity, so setPilots needs the same UserVo objects that the events
  // carry.
  if (!event.user || std::find(pilots_.begin(), pilots_.end(), event.user) == pilots_.end()) return;
  book_.recordPassage(event);
}

void RaceRules::end() {
  showCountdown_(false);
  if (started_) values_.isAruco = false;
  started_ = false;
  book_.closeRace();
  book_.saveAll();
}
