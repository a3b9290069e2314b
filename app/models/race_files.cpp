#include "app/models/race_files.h"

#include <QDir>
#include <QFile>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/durable_file.h"

/// What the worker thread and the UI thread share.
struct RaceFiles::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;  // guarded by mutex
  bool stopping = false;                   // guarded by mutex
  bool working = false;                    // guarded by mutex: a job is being done
  std::size_t csvJobs = 0;                 // guarded by mutex: CSV saves given, not yet done
  // Cancelled when the owner goes: results posted to the UI thread after that are dropped.
  engine::Handle alive{std::make_shared<engine::CancelState>()};
  std::function<void(const QString&)> onJournalError;  // UI thread only

  // Worker thread only.
  std::map<QString, std::unique_ptr<engine::AppendFile>> journals;
  std::map<QString, bool> journalFailed;
};

RaceFiles::RaceFiles(engine::Scheduler& scheduler, QString folder)
    : scheduler_(&scheduler),
      folder_(std::move(folder)),
      shared_(std::make_shared<Shared>()),
      thread_([this] { run(); }) {}

RaceFiles::~RaceFiles() {
  shared_->alive.cancel();
  std::size_t unfinished = 0;
  std::size_t csvs = 0;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    unfinished = shared_->jobs.size() + (shared_->working ? 1 : 0);
    csvs = shared_->csvJobs;
  }
  shared_->wake.notify_all();
  // A slow or stuck disk holds the closing program here: the log says why.
  if (unfinished > 0)
    engine::logLine("raceFiles closing",
                    QStringLiteral("waiting for %1 race record(s) and %2 journal job(s) in %3")
                        .arg(csvs)
                        .arg(unfinished - csvs)
                        .arg(folder_));
  thread_.join();
}

void RaceFiles::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(shared_->mutex);
      shared_->wake.wait(lock, [this] { return shared_->stopping || !shared_->jobs.empty(); });
      // Every job given is done before the thread ends: the last laps are never dropped.
      if (shared_->jobs.empty()) return;
      job = std::move(shared_->jobs.front());
      shared_->jobs.pop_front();
      shared_->working = true;
    }
    job();
    job = nullptr;  // what the job holds goes with it, before it counts as done
    std::lock_guard lock(shared_->mutex);
    shared_->working = false;
  }
}

void RaceFiles::post(std::function<void()> job) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

void RaceFiles::setOnJournalError(std::function<void(const QString&)> onError) {
  shared_->onJournalError = std::move(onError);
}

void RaceFiles::journal(const QString& journalName, const QString& line) {
  auto shared = shared_;
  engine::Scheduler* scheduler = scheduler_;
  const QString folder = folder_;
  post([shared, scheduler, folder, journalName, line] {
    engine::FileError error;
    auto& file = shared->journals[journalName];
    if (!file) {
      if (!QDir().mkpath(folder)) {
        error = engine::FileError{engine::FileErrorKind::Unwritable,
                                  QStringLiteral("cannot create the folder ") + folder};
      } else {
        file = engine::AppendFile::open(QDir(folder).filePath(journalName), &error);
      }
    }
    if (file) error = file->appendLine(line.toUtf8());
    if (error.ok() || std::exchange(shared->journalFailed[journalName], true)) return;
    scheduler->postFromAnyThread([shared, message = error.message] {
      if (shared->alive.active() && shared->onJournalError) shared->onJournalError(message);
    });
  });
}

void RaceFiles::saveCsv(const QString& stem, const QByteArray& csv, const QString& journalName,
                        Done done) {
  auto shared = shared_;
  engine::Scheduler* scheduler = scheduler_;
  const QString folder = folder_;
  {
    std::lock_guard lock(shared->mutex);
    ++shared->csvJobs;
  }
  post([shared, scheduler, folder, stem, csv, journalName, done = std::move(done)] {
    QString error;
    const QString path = writeNewFile(folder, stem, csv, error);
    if (!path.isEmpty() && !journalName.isEmpty()) {
      // The race is safe in its CSV: its journal has served.
      shared->journals.erase(journalName);
      QFile::remove(QDir(folder).filePath(journalName));
    }
    {
      std::lock_guard lock(shared->mutex);
      --shared->csvJobs;
    }
    scheduler->postFromAnyThread([shared, done, path, error] {
      if (shared->alive.active() && done) done(path, error);
    });
  });
}

void RaceFiles::discardJournal(const QString& journalName) {
  auto shared = shared_;
  const QString folder = folder_;
  post([shared, folder, journalName] {
    shared->journals.erase(journalName);
    QFile::remove(QDir(folder).filePath(journalName));
  });
}

void RaceFiles::whenWritten(std::function<void()> done) {
  auto shared = shared_;
  engine::Scheduler* scheduler = scheduler_;
  post([shared, scheduler, done = std::move(done)] {
    scheduler->postFromAnyThread([shared, done] {
      if (shared->alive.active() && done) done();
    });
  });
}

QStringList RaceFiles::unfinishedJournals(const QString& folder) {
  QStringList paths;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name))
    paths.push_back(dir.filePath(name));
  return paths;
}

QString RaceFiles::writeNewFile(const QString& folder, const QString& stem, const QByteArray& csv,
                                QString& error, engine::FileOps& ops) {
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("cannot create the folder ") + folder;
    return {};
  }
  const QDir dir(folder);
  for (int n = 1; n < 100000; ++n) {
    const QString path = dir.filePath(stem.arg(n));
    // Race files of every page are named under one lock, so a name found free stays free until
    // the new file is renamed onto it.
    static std::mutex naming;
    std::lock_guard lock(naming);
    if (QFile::exists(path)) continue;
    const engine::FileError written = engine::writeFileDurably(path, csv, ops);
    if (!written.ok()) {
      error = written.message;
      return {};
    }
    return path;
  }
  error = QStringLiteral("no free file name in ") + folder;
  return {};
}
