#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/models/race_files.h"
#include "app/models/race_record.h"
#include "engine/core/scope.h"

struct GatePassageEvent;
struct SharedValues;

/// The camera page's book of races: the race now running (its record and journal) and the races
/// whose CSV is not written yet. Every passage and lap is journalled as it happens; a race closed
/// with laps joins the unsaved ones, and `saveAll` writes them, one save round at a time. A race
/// whose CSV could not be written stays unsaved and is tried again at the next `saveAll`.
///
/// Save results arrive through `scope`; once it is closed they are dropped (the files are still
/// written: `RaceFiles` finishes its jobs before it goes).
class RaceBook {
 public:
  /// Races of group `group` of the competition `values.competitionId` (read again for each new
  /// race); files go into `folder`.
  RaceBook(engine::Scope& scope, const SharedValues& values, int group, QString folder);
  ~RaceBook();
  RaceBook(const RaceBook&) = delete;
  RaceBook& operator=(const RaceBook&) = delete;

  /// One journal line of the race now running.
  void journal(const QStringList& fields);
  /// Journals the passage and, for every lap it counted, records and journals the lap.
  void recordPassage(const GatePassageEvent& event);
  /// The race now running joins the unsaved ones (if it has laps; otherwise its journal goes)
  /// and a new race begins.
  void closeRace();
  /// Tries to write every unsaved race.
  void saveAll();

  /// Told when a race's CSV could not be written: the error text.
  void setOnSaveFailed(std::function<void(const QString& error)> onFailed);

  const RaceRecord& record() const { return record_; }
  /// Races whose CSV is not written yet (a save under way, or failed and waiting for a retry),
  /// oldest first.
  const std::vector<RaceRecord>& unsaved() const { return unsaved_; }
  /// Path of the last race record saved (empty until one was).
  const QString& lastRecordPath() const { return lastRecordPath_; }
  /// The last save error (empty when the last save succeeded).
  const QString& lastSaveError() const { return lastSaveError_; }
  RaceFiles& files() { return *files_; }

 private:
  RaceRecord newRecord() const;
  void saved(const QString& journalName, const QString& path, const QString& error);

  engine::Scope& scope_;
  const SharedValues& values_;
  int group_;
  std::shared_ptr<engine::CancelState> alive_;
  std::unique_ptr<RaceFiles> files_;
  RaceRecord record_;
  std::vector<RaceRecord> unsaved_;
  int savesInFlight_ = 0;
  bool saveAgain_ = false;
  QString lastRecordPath_;
  QString lastSaveError_;
  std::function<void(const QString&)> onSaveFailed_;
};
