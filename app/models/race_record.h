#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <vector>

/// The record of one race on the camera page: every lap of every pilot as the lap counter
/// recorded it (the holeshot as lap 0, short and estimated laps with their flag), saved as one
/// CSV file per race, and journalled line by line while the race runs.
class RaceRecord {
 public:
  struct Lap {
    int lane = 0;  // the pilot's position on the page
    QString pilot;
    int lap = 0;
    std::chrono::nanoseconds lapTime{0};
    std::chrono::nanoseconds crossing{0};  // race time of the start/finish crossing
    QString flag;                          // "", "short" or "estimated"
  };

  /// A record of the race of group `group` (the page's group code) of competition `competition`;
  /// `journalName` names its journal file.
  RaceRecord(int competition, int group, QString journalName = {})
      : competition_(competition), group_(group), journalName_(std::move(journalName)) {}

  void addLap(Lap lap) { laps_.push_back(std::move(lap)); }
  const std::vector<Lap>& laps() const { return laps_; }
  bool empty() const { return laps_.empty(); }

  /// The CSV text: a header line "competition,group,pilot,lap,lap_time_s,total_s,crossing_s,flag",
  /// then one line per lap in the order recorded. total_s is the lap's crossing in race time with
  /// three decimals, crossing_s the same with four. Fields are quoted where they hold a comma, a
  /// quote or a line break; a field that starts with "=", "+", "-", "@", a tab or a carriage
  /// return gets a leading apostrophe, so a spreadsheet never runs a nickname as a formula.
  QByteArray toCsv() const;
  /// The file name with "%1" in place of the race number: "race_<competition>_<group>_%1.csv".
  QString fileStem() const;
  /// The file name for race number `n`.
  QString fileName(int n) const { return fileStem().arg(n); }
  /// The journal's file name: "race_<competition>_<group>_<when>.journal".
  const QString& journalName() const { return journalName_; }
  /// A journal name for a race of this group beginning now.
  static QString newJournalName(int competition, int group);

  /// One journal line: tab-separated fields, tabs and line breaks in them replaced by spaces.
  static QString journalLine(const QStringList& fields);

 private:
  int competition_;
  int group_;
  QString journalName_;
  std::vector<Lap> laps_;
};
