/*
 * Turns gate passages into journal lines and lap records, and moves closed races through a save
 * queue. The journal name identifies a race throughout: its lines go there, and a save result is
 * matched back to its race by it. Closing a race only queues it; saveAll hands the queue to
 * RaceFiles, and each result returns through saved, which drops the race or leaves it for a later
 * round. The count of saves in flight and saveAgain_ keep rounds from overlapping.
 */
#include "app/pages/parts/cam/race_book.h"

#include <algorithm>

#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/state/shared_values.h"
#include "engine/core/log.h"

namespace {

// Seconds with four decimals: 12345678900 ns gives "12.3457".
QString secondsText(std::chrono::nanoseconds t) {
  return QString::number(double(t.count()) / 1e9, 'f', 4);
}

QString outcomeText(PassageOutcome::Kind kind) {
  using Kind = PassageOutcome::Kind;
  switch (kind) {
    case Kind::holeshot:
      return QStringLiteral("holeshot");
    case Kind::lap:
      return QStringLiteral("lap");
    case Kind::shortLap:
      return QStringLiteral("short");
    case Kind::gate:
      return QStringLiteral("gate");
    case Kind::finished:
      return QStringLiteral("finished");
    case Kind::afterFinish:
      return QStringLiteral("after finish");
    case Kind::unknownGate:
      return QStringLiteral("unknown gate");
    case Kind::outsideRace:
      return QStringLiteral("outside race time");
    case Kind::outOfOrder:
      return QStringLiteral("out of order");
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new kind is not handled.
  return {};
}

}  // namespace

// newRecord() reads values_ and group_, which are declared before record_ and so are already set
// when it runs.
RaceBook::RaceBook(engine::Scope& scope, const SharedValues& values, int group, QString folder)
    : scope_(scope),
      values_(values),
      group_(group),
      alive_(std::make_shared<engine::CancelState>()),
      files_(std::make_unique<RaceFiles>(scope.scheduler(), std::move(folder))),
      record_(newRecord()) {
  scope_.adopt(engine::Handle(alive_));
}

RaceBook::~RaceBook() {
  // Save callbacks hold their own reference to this state, so they can still read the flag once
  // the book is gone. It is set before files_ is destroyed.
  alive_->cancelled = true;
}

RaceRecord RaceBook::newRecord() const {
  return RaceRecord(values_.competitionId, group_,
                    RaceRecord::newJournalName(values_.competitionId, group_));
}

void RaceBook::setOnSaveFailed(std::function<void(const QString& error)> onFailed) {
  onSaveFailed_ = std::move(onFailed);
}

void RaceBook::journal(const QStringList& fields) {
  files_->journal(record_.journalName(), RaceRecord::journalLine(fields));
}

// The event's user must not be null; RaceRules drops such events before calling.
void RaceBook::recordPassage(const GatePassageEvent& event) {
  const QString pilot = event.user->nickname;
  journal({QStringLiteral("passage"), pilot, event.passage.gate,
           event.raceTime ? secondsText(*event.raceTime) : QStringLiteral("-"),
           outcomeText(event.outcome.kind), QString::number(event.passage.sightings)});
  for (const LapRecord& lap : event.outcome.laps) {
    const QString flag = lapFlagText(lap.flag);
    record_.addLap({event.user->camIndex, pilot, lap.lap, lap.lapTime, lap.crossing, flag});
    journal({QStringLiteral("lap"), pilot, QString::number(lap.lap), secondsText(lap.lapTime),
             secondsText(lap.crossing), flag});
    engine::logLine(
        "lapCounted",
        QStringLiteral("%1 lap %2 at %3 (%4 s)%5")
            .arg(pilot)
            .arg(lap.lap)
            .arg(RaceClock::format(std::chrono::duration_cast<engine::Millis>(lap.crossing)))
            .arg(secondsText(lap.lapTime))
            .arg(flag.isEmpty() ? QString() : QStringLiteral(" ") + flag));
  }
}

void RaceBook::closeRace() {
  RaceRecord next = newRecord();
  if (record_.empty())
    files_->discardJournal(record_.journalName());
  else
    unsaved_.push_back(record_);
  record_ = std::move(next);
}

void RaceBook::saveAll() {
  // One save round at a time: the races stay listed until their CSV is on disk. A race closed
  // during a round is saved when the round ends.
  if (savesInFlight_ > 0) {
    saveAgain_ = true;
    return;
  }
  if (unsaved_.empty()) return;
  auto alive = alive_;
  for (const RaceRecord& race : unsaved_) {
    ++savesInFlight_;
    // Copied because the result arrives later, when unsaved_ may have grown or shrunk and the
    // loop's reference no longer holds.
    const QString journalName = race.journalName();
    files_->saveCsv(race.fileStem(), race.toCsv(), journalName,
                    [this, alive, journalName](const QString& path, const QString& error) {
                      if (!alive->cancelled) saved(journalName, path, error);
                    });
  }
}

void RaceBook::saved(const QString& journalName, const QString& path, const QString& error) {
  --savesInFlight_;
  // Only the last result ends the round: with two saves the count goes 2, 1, 0. The new round is
  // posted, not called, because this race is still listed until the erase below and would be
  // written again.
  if (savesInFlight_ == 0 && std::exchange(saveAgain_, false)) {
    auto alive = alive_;
    scope_.scheduler().post([this, alive] {
      if (!alive->cancelled) saveAll();
    });
  }
  if (!error.isEmpty()) {
    lastSaveError_ = error;
    engine::logLine("raceRecord error", error);
    if (onSaveFailed_) onSaveFailed_(error);
    return;
  }
  lastSaveError_.clear();
  engine::logLine("raceRecord", path);
  lastRecordPath_ = path;
  // Matched by name, not position, since other results may have removed races and closeRace may
  // have added some meanwhile.
  unsaved_.erase(
      std::remove_if(unsaved_.begin(), unsaved_.end(),
                     [&](const RaceRecord& r) { return r.journalName() == journalName; }),
      unsaved_.end());
}
