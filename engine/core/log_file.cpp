/*
 * Writes timestamped lines to a dated file and changes files by day and by size. Opening yields an
 * object only once today's file is open; after that each write reads the clock, changes day if
 * needed, then goes through the append step, which rotates the file or counts a failure. The open
 * file, its day and the counters are shared under one mutex, which the private steps expect their
 * caller to hold.
 */
#include "engine/core/log_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>

#include "engine/platform/durable_file.h"

namespace engine {

namespace {

const QString kNameFormat = QStringLiteral("yyyy-MM-dd");

QString fileName(QDate day) {
  return day.toString(kNameFormat) + QStringLiteral(".log");
}

QString stamped(const QDateTime& time, const QString& text) {
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + text;
}

}  // namespace

std::shared_ptr<LogFile> LogFile::open(const QString& folder, QString* why, Clock clock,
                                       int keepDays) {
  Options options;
  options.clock = std::move(clock);
  options.keepDays = keepDays;
  return open(folder, why, std::move(options));
}

std::shared_ptr<LogFile> LogFile::open(const QString& folder, QString* why, Options options) {
  if (!QDir().mkpath(folder)) {
    if (why) *why = "cannot create " + folder;
    return nullptr;
  }
  std::shared_ptr<LogFile> log(new LogFile(folder, std::move(options)));
  std::lock_guard lock(log->mutex_);
  const QDate today = log->options_.clock().date();
  if (!log->openDay(today, why)) return nullptr;
  log->removeExpired(today);
  return log;
}

QString LogFile::defaultFolder(const QString& appName) {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // The XDG rules ignore a relative path here.
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + "/.local/state";
  return state + "/" + appName + "/logs";
}

// options_ is declared before ops_, so it is already filled when read here. A supplied fileOps is
// kept by reference and must outlive the log.
LogFile::LogFile(QString folder, Options options)
    : folder_(std::move(folder)),
      options_(std::move(options)),
      ops_(options_.fileOps ? *options_.fileOps : systemFileOps()) {}

// Defined here because the header only forward-declares AppendFile, and unique_ptr needs the full
// type to delete it.
LogFile::~LogFile() = default;

void LogFile::write(const QString& text) {
  std::lock_guard lock(mutex_);
  const QDateTime now = options_.clock();
  // A failed switch leaves day_ unchanged, so the next write tries again.
  if (now.date() != day_ && openDay(now.date(), nullptr)) removeExpired(day_);
  const QByteArray line = stamped(now, text).toUtf8();
  if (!append(line)) return;
  if (lostSinceWritten_ > 0) {
    const qint64 lost = lostSinceWritten_;
    lostSinceWritten_ = 0;
    append(stamped(now, QStringLiteral("log: %1 earlier lines could not be written").arg(lost))
               .toUtf8());
  }
}

// With a cap of 50,000,000 bytes, a file of 24,999,950 takes a 49-byte line (25,000,000 in all),
// while a 50-byte line rotates first. Once file_ is null, lines are only counted until a new day's
// file opens.
bool LogFile::append(const QByteArray& line) {
  // Half the day's cap per file: the current one and the one rotated out before it.
  if (file_ && file_->size() + line.size() + 1 > options_.maxDayBytes / 2 && !rotate())
    file_.reset();
  FileError error;
  if (!file_) {
    error = FileError::fromErrno(EIO, "write", QDir(folder_).filePath(fileName(day_)));
  } else {
    error = file_->appendLine(line, AppendFile::Sync::None);
  }
  if (error.ok()) return true;
  ++lostSinceWritten_;
  if (++failedWrites_ == 1) {
    // Said once: a full disk would otherwise repeat it for every line.
    std::fprintf(stderr, "log file: %s; later failures are only counted\n",
                 qPrintable(error.message));
  }
  return false;
}

qint64 LogFile::failedWrites() const {
  std::lock_guard lock(mutex_);
  return failedWrites_;
}

QString LogFile::currentPath() const {
  std::lock_guard lock(mutex_);
  return QDir(folder_).filePath(fileName(day_));
}

bool LogFile::openDay(QDate day, QString* why) {
  const QString path = QDir(folder_).filePath(fileName(day));
  FileError error;
  std::unique_ptr<AppendFile> file = AppendFile::open(path, &error, ops_);
  if (!file) {
    if (why) *why = error.message;
    // The previous day's file stays in use: a line in yesterday's file beats a lost line.
    return false;
  }
  file_ = std::move(file);
  day_ = day;
  return true;
}

bool LogFile::rotate() {
  const QString path = QDir(folder_).filePath(fileName(day_));
  // Dropped before the rename, so if either later step fails file_ stays null and append() counts
  // the line as lost.
  file_.reset();
  const QByteArray from = QFile::encodeName(path);
  const QByteArray to = QFile::encodeName(path + QStringLiteral(".1"));
  // A log that cannot rotate stops growing rather than fill the disk.
  if (ops_.rename(from.constData(), to.constData()) != 0) return false;
  return openDay(day_, nullptr);
}

void LogFile::removeExpired(QDate today) const {
  static const QRegularExpression name(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.log(\\.1)?$"));
  const QDir dir(folder_);
  for (const QString& entry : dir.entryList(QDir::Files)) {
    if (!name.match(entry).hasMatch()) continue;
    const QDate day = QDate::fromString(entry.left(10), kNameFormat);
    // With keepDays 14 on 15 January, 1 January is 14 days back and goes, while 2 January is 13
    // back and stays. The pattern admits dates such as month 13, which isValid() turns away.
    if (day.isValid() && day.daysTo(today) >= options_.keepDays) QFile::remove(dir.filePath(entry));
  }
}

}  // namespace engine
