#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/platform/durable_file.h"

/// The camera page's race files, written on a thread of its own so a slow disk never stalls the
/// UI: per race a journal (one line appended and synced per passage and per lap, so a crash or a
/// power cut loses at most the line being written) and, when the race is restarted or finished,
/// its CSV file (written to a temporary name, synced, renamed). A race's journal is removed once
/// its CSV is safely on disk; a journal left behind is an unfinished race.
///
/// Jobs run one at a time in the order given. Results and errors come back on the UI thread
/// through the scheduler, and never after the object is gone. The destructor finishes every job
/// given (the last laps of a closing page are written) and joins the thread, so nothing it runs
/// outlives it; when it has to wait for jobs it logs a line first ("raceFiles closing"), so a
/// program slow to close on a slow disk says why.
class RaceFiles {
 public:
  /// path of the written file, or an error text (then the path is empty)
  using Done = std::function<void(const QString& path, const QString& error)>;

  /// Files go into `folder` (made when missing).
  RaceFiles(engine::Scheduler& scheduler, QString folder);
  ~RaceFiles();
  RaceFiles(const RaceFiles&) = delete;
  RaceFiles& operator=(const RaceFiles&) = delete;

  /// Appends `line` to the journal `journalName` (created on its first line). A failed line is
  /// reported once per journal through `onJournalError`.
  void journal(const QString& journalName, const QString& line);
  /// Writes `csv` as a new file named `stem` with the first free race number in place of "%1"
  /// (never over an earlier race), then removes the journal `journalName` (when given).
  void saveCsv(const QString& stem, const QByteArray& csv, const QString& journalName, Done done);
  /// Removes the journal `journalName` (a race that recorded no lap: nothing to keep).
  void discardJournal(const QString& journalName);
  /// Runs `done` on the UI thread once every job given before it is done (lines on disk).
  void whenWritten(std::function<void()> done);
  /// Told (UI thread) when a journal line could not be written: the error text.
  void setOnJournalError(std::function<void(const QString& error)> onError);

  const QString& folder() const { return folder_; }

  /// Journals left in `folder` by races that never wrote their CSV (a crash, a power cut).
  static QStringList unfinishedJournals(const QString& folder);
  /// Writes `csv` as a new, durable file named from `stem` in `folder`; the path, or an empty
  /// string with `error` set.
  static QString writeNewFile(const QString& folder, const QString& stem, const QByteArray& csv,
                              QString& error, engine::FileOps& ops = engine::systemFileOps());

 private:
  struct Shared;
  void run();
  void post(std::function<void()> job);

  engine::Scheduler* scheduler_;
  QString folder_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};
