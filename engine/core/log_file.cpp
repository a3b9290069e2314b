#include "engine/core/log_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace engine {

namespace {

const QString kNameFormat = QStringLiteral("yyyy-MM-dd");

QString fileName(QDate day) {
  return day.toString(kNameFormat) + QStringLiteral(".log");
}

}  // namespace

std::shared_ptr<LogFile> LogFile::open(const QString& folder, QString* why, Clock clock,
                                       int keepDays) {
  if (!QDir().mkpath(folder)) {
    if (why) *why = "cannot create " + folder;
    return nullptr;
  }
  std::shared_ptr<LogFile> log(new LogFile(folder, std::move(clock), keepDays));
  std::lock_guard lock(log->mutex_);
  const QDate today = log->clock_().date();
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

LogFile::LogFile(QString folder, Clock clock, int keepDays)
    : folder_(std::move(folder)), clock_(std::move(clock)), keepDays_(keepDays) {}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

void LogFile::write(const QString& text) {
  std::lock_guard lock(mutex_);
  const QDateTime now = clock_();
  if (now.date() != day_ && openDay(now.date(), nullptr)) removeExpired(day_);
  if (!file_) return;
  const QByteArray line =
      (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + text + '\n').toUtf8();
  std::fwrite(line.constData(), 1, size_t(line.size()), file_);
  std::fflush(file_);
}

QString LogFile::currentPath() const {
  std::lock_guard lock(mutex_);
  return QDir(folder_).filePath(fileName(day_));
}

bool LogFile::openDay(QDate day, QString* why) {
  const QString path = QDir(folder_).filePath(fileName(day));
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "a");
  if (!file) {
    if (why) *why = "cannot write " + path;
    // The previous day's file stays in use: a line in yesterday's file beats a lost line.
    return false;
  }
  if (file_) std::fclose(file_);
  file_ = file;
  day_ = day;
  return true;
}

void LogFile::removeExpired(QDate today) const {
  static const QRegularExpression name(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.log$"));
  const QDir dir(folder_);
  for (const QString& entry : dir.entryList(QDir::Files)) {
    if (!name.match(entry).hasMatch()) continue;
    const QDate day = QDate::fromString(entry.left(10), kNameFormat);
    if (day.isValid() && day.daysTo(today) >= keepDays_) QFile::remove(dir.filePath(entry));
  }
}

}  // namespace engine
