#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "engine/core/scheduler.h"

/// The record of one race on the camera page: every counted lap of every pilot with its race-clock
/// time, saved as one CSV file per race.
///
/// A counted lap is a rise of a pilot's lap count on the track map (the avatar reaching the end
/// of a lap, up to the lap target). Its lap time is the race-clock time since the pilot's
/// previous counted lap (since the race clock's zero for the first).
class RaceRecord {
 public:
  struct Lap {
    int lane = 0;  // the pilot's position on the page
    QString pilot;
    int lap = 0;
    engine::Millis lapTime{0};
    engine::Millis total{0};
  };
  /// Called on the UI thread with the written file's path, or with an error text.
  using SaveDone = std::function<void(const QString& path, const QString& error)>;

  /// A record of the race of group `group` (the page's group code) of competition `competition`.
  RaceRecord(int competition, int group) : competition_(competition), group_(group) {}

  /// Notes that the pilot in lane `lane` completed lap `lap` at race-clock time `total`.
  void addLap(int lane, const QString& pilot, int lap, engine::Millis total);
  const std::vector<Lap>& laps() const { return laps_; }
  bool empty() const { return laps_.empty(); }
  /// Forgets every lap (a new race begins).
  void clear() { laps_.clear(); }

  /// The CSV text: a header line "competition,group,pilot,lap,lap_time_s,total_s", then one line
  /// per lap in the order counted, times in seconds with three decimals; fields are quoted where
  /// they hold a comma, a quote or a line break.
  QString toCsv() const;
  /// The file name for race number `n` of this record's group:
  /// "race_<competition>_<group>_<n>.csv".
  QString fileName(int n) const;
  /// The file name with "%1" in place of the race number, for writeNewFile.
  QString fileStem() const;

  /// Writes the CSV into a new file in `folder` (made when missing) on a worker thread: the first
  /// free race number from 1 names it, so no earlier race is overwritten. `done` runs on the UI
  /// thread through `scheduler`.
  void save(const QString& folder, engine::Scheduler& scheduler, SaveDone done) const;
  /// The same on the calling thread: `stem` is a file name with "%1" for the race number. Returns
  /// the path, or an empty string with `error` set.
  static QString writeNewFile(const QString& folder, const QString& stem, const QString& csv,
                              QString& error);

 private:
  int competition_;
  int group_;
  std::vector<Lap> laps_;
};
