#include "engine/core/log.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/core/log_file.h"

namespace engine {

namespace {

const QString kHidden = QStringLiteral("<hidden>");

// Where lines go and what they must not show. Lines come from any thread.
struct Sinks {
  std::mutex mutex;
  bool console = true;            // guarded by mutex
  std::shared_ptr<LogFile> file;  // guarded by mutex
  QStringList secrets;            // guarded by mutex; longer texts first
};

Sinks& sinks() {
  static Sinks s;
  return s;
}

QString withoutQueries(QString text) {
  if (!text.contains(QLatin1String("://"))) return text;
  // A web address's query, up to the first space or quote.
  static const QRegularExpression query(QStringLiteral("(\\bhttps?://[^\\s\"'?]*)\\?[^\\s\"']*"),
                                        QRegularExpression::CaseInsensitiveOption);
  return text.replace(query, QStringLiteral("\\1?") + kHidden);
}

}  // namespace

void setLogFile(std::shared_ptr<LogFile> file) {
  std::lock_guard lock(sinks().mutex);
  sinks().file = std::move(file);
}

void setLogToConsole(bool on) {
  std::lock_guard lock(sinks().mutex);
  sinks().console = on;
}

void hideInLog(const QString& secret) {
  if (secret.isEmpty()) return;
  std::lock_guard lock(sinks().mutex);
  QStringList& secrets = sinks().secrets;
  for (const QString& form : {secret, QString::fromLatin1(secret.toUtf8().toPercentEncoding())})
    if (!secrets.contains(form)) secrets << form;
  // A secret that contains another is replaced whole before the shorter one could split it.
  std::stable_sort(secrets.begin(), secrets.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString redactedForLog(const QString& text) {
  QStringList secrets;
  {
    std::lock_guard lock(sinks().mutex);
    secrets = sinks().secrets;
  }
  QString out = withoutQueries(text);
  for (const QString& secret : secrets) out.replace(secret, kHidden);
  return out;
}

namespace {

void write(const QString& text, bool toFile) {
  bool console = false;
  std::shared_ptr<LogFile> file;
  {
    std::lock_guard lock(sinks().mutex);
    console = sinks().console;
    if (toFile) file = sinks().file;
  }
  if (!console && !file) return;
  const QString line = redactedForLog(text);
  if (file) file->write(line);
  if (console) {
    static std::mutex outMutex;
    const QByteArray bytes = line.toUtf8();
    std::lock_guard lock(outMutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

}  // namespace

void logText(const QString& text) {
  write(text, true);
}

void logFrequent(const QString& text) {
  write(text, false);
}

void logLine(std::string_view label, const QString& value) {
  logText(QString::fromUtf8(label.data(), qsizetype(label.size())) + "=======" + value);
}

}  // namespace engine
