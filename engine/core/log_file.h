#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

/// The operator's log on disk: one file per local day, "YYYY-MM-DD.log" in one folder, each line
/// stamped with the local time, so an event can be looked into afterwards. Files of the same
/// naming older than the kept days are removed when the log opens and when a new day begins; no
/// other file of the folder is touched. Each line is flushed as it is written (a crash loses
/// nothing said before it). Safe to call from any thread.
class LogFile {
 public:
  using Clock = std::function<QDateTime()>;
  /// Days of files kept, today's included.
  static constexpr int kKeepDays = 14;

  /// Opens (creating the folder) the file of today in `folder`; nullptr, with `why` set, when
  /// it cannot be written. `clock` gives the local time of each line (tests fix it).
  static std::shared_ptr<LogFile> open(const QString& folder, QString* why = nullptr,
                                       Clock clock = &QDateTime::currentDateTime,
                                       int keepDays = kKeepDays);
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

 private:
  LogFile(QString folder, Clock clock, int keepDays);
  // Both with mutex_ held.
  bool openDay(QDate day, QString* why);
  void removeExpired(QDate today) const;

  const QString folder_;
  const Clock clock_;
  const int keepDays_;
  mutable std::mutex mutex_;
  QDate day_;                  // guarded by mutex_
  std::FILE* file_ = nullptr;  // guarded by mutex_
};

}  // namespace engine
