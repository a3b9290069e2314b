#include "app/models/race_record.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace {

QString csvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString seconds(engine::Millis ms) {
  return QString::number(double(ms.count()) / 1000.0, 'f', 3);
}

}  // namespace

void RaceRecord::addLap(int lane, const QString& pilot, int lap, engine::Millis total) {
  engine::Millis previous{0};
  for (const Lap& l : laps_)
    if (l.lane == lane) previous = l.total;
  laps_.push_back(Lap{lane, pilot, lap, total - previous, total});
}

QString RaceRecord::toCsv() const {
  QString csv = QStringLiteral("competition,group,pilot,lap,lap_time_s,total_s\n");
  for (const Lap& l : laps_) {
    csv += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
               .arg(competition_)
               .arg(group_)
               .arg(csvField(l.pilot))
               .arg(l.lap)
               .arg(seconds(l.lapTime), seconds(l.total));
  }
  return csv;
}

QString RaceRecord::fileName(int n) const {
  return QStringLiteral("race_%1_%2_%3.csv").arg(competition_).arg(group_).arg(n);
}

QString RaceRecord::fileStem() const {
  return QStringLiteral("race_%1_%2_").arg(competition_).arg(group_) + QStringLiteral("%1.csv");
}

QString RaceRecord::writeNewFile(const QString& folder, const QString& stem, const QString& csv,
                                 QString& error) {
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("cannot create the folder ") + folder;
    return {};
  }
  const QDir dir(folder);
  for (int n = 1; n < 100000; ++n) {
    const QString path = dir.filePath(stem.arg(n));
    // NewOnly claims the name atomically: two saves at once never share a file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (file.exists()) continue;
      error = file.errorString();
      return {};
    }
    const QByteArray bytes = csv.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      error = file.errorString();
      file.close();
      QFile::remove(path);
      return {};
    }
    return path;
  }
  error = QStringLiteral("no free file name in ") + folder;
  return {};
}

void RaceRecord::save(const QString& folder, engine::Scheduler& scheduler, SaveDone done) const {
  const QString stem = fileStem();
  QThreadPool::globalInstance()->start(
      [folder, stem, csv = toCsv(), scheduler = &scheduler, done = std::move(done)]() mutable {
        // Worker thread: only the file system; the result goes back to the UI thread.
        QString error;
        const QString path = writeNewFile(folder, stem, csv, error);
        scheduler->postFromAnyThread([done = std::move(done), path, error] {
          if (done) done(path, error);
        });
      });
}
