#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class AppendFile;
class FileOps;

/// The operator's log on disk: one file per local day, "YYYY-MM-DD.log" in one folder, each line
/// stamped with the local time, so an event can be looked into afterwards. A day's log is capped:
/// when its file reaches half the cap it becomes "YYYY-MM-DD.log.1" (replacing an older one) and a
/// new file starts, so a day never holds more than the cap. Files of the same naming older than
/// the kept days are removed when the log opens and when a new day begins; no other file of the
/// folder is touched. Each line is written as it comes (a crash of the process loses nothing said
/// before it). A line that cannot be written (a full disk) is counted; the first failure is
/// reported once on standard error, and the count of lost lines is written into the log as soon
/// as writing works again. Safe to call from any thread.
class LogFile {
 public:
  using Clock = std::function<QDateTime()>;
  /// Days of files kept, today's included.
  static constexpr int kKeepDays = 14;
  /// Bytes one day's log may hold, both files together.
  static constexpr qint64 kMaxDayBytes = qint64(50) * 1000 * 1000;

  struct Options {
    Clock clock = &QDateTime::currentDateTime;
    int keepDays = kKeepDays;
    qint64 maxDayBytes = kMaxDayBytes;
    FileOps* fileOps = nullptr;  // the system's when null (tests inject failures)
  };

  /// Opens (creating the folder) the file of today in `folder`; nullptr, with `why` set, when
  /// it cannot be written. `clock` gives the local time of each line (tests fix it).
  static std::shared_ptr<LogFile> open(const QString& folder, QString* why = nullptr,
                                       Clock clock = &QDateTime::currentDateTime,
                                       int keepDays = kKeepDays);
  static std::shared_ptr<LogFile> open(const QString& folder, QString* why, Options options);
  /// The folder the application logs to: "$XDG_STATE_HOME/<app>/logs", or
  /// "~/.local/state/<app>/logs" when XDG_STATE_HOME is not set (the XDG default).
  static QString defaultFolder(const QString& appName);

  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Appends `text` as one stamped line (line breaks inside it are kept).
  void write(const QString& text);
  /// The file lines go to now.
  QString currentPath() const;
  QString folder() const { return folder_; }
  /// Lines that could not be written since the log opened.
  qint64 failedWrites() const;

 private:
  explicit LogFile(QString folder, Options options);
  // All with mutex_ held.
  bool openDay(QDate day, QString* why);
  bool rotate();
  bool append(const QByteArray& line);
  void removeExpired(QDate today) const;

  const QString folder_;
  const Options options_;
  FileOps& ops_;
  mutable std::mutex mutex_;
  QDate day_;                         // guarded by mutex_
  std::unique_ptr<AppendFile> file_;  // guarded by mutex_
  qint64 failedWrites_ = 0;           // guarded by mutex_
  qint64 lostSinceWritten_ = 0;       // guarded by mutex_
};

}  // namespace engine
