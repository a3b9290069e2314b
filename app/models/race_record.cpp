/*
 * Turns the laps of a race into CSV text and builds the names and lines of its files, leaving the
 * writing to the caller. Pilot names and flags pass through csvField before they enter a row.
 */
#include "app/models/race_record.h"

#include <QDateTime>
#include <QStringList>
#include <atomic>

namespace {

QString csvField(const QString& text) {
  QString field = text;
  // A cell starting with one of these is a formula (or becomes one) in spreadsheets.
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  // Done before quoting, while the first character is still the text's own: =a,b becomes '=a,b and
  // then "'=a,b".
  if (!field.isEmpty() && formulaStarts.contains(field.front())) field.prepend(QLatin1Char('\''));
  if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
      !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
    return field;
  field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + field + QLatin1Char('"');
}

// The 'f' format ignores the locale and writes a dot, so the number needs no quoting. 12345678900
// ns gives 12.346 with three decimals and 12.3457 with four.
QString seconds(std::chrono::nanoseconds t, int decimals) {
  return QString::number(double(t.count()) / 1e9, 'f', decimals);
}

}  // namespace

QByteArray RaceRecord::toCsv() const {
  QString csv = QStringLiteral("competition,group,pilot,lap,lap_time_s,total_s,crossing_s,flag\n");
  for (const Lap& l : laps_) {
    csv += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8\n")
               .arg(competition_)
               .arg(group_)
               .arg(csvField(l.pilot))
               .arg(l.lap)
               .arg(seconds(l.lapTime, 3), seconds(l.crossing, 3), seconds(l.crossing, 4),
                    csvField(l.flag));
  }
  return csv.toUtf8();
}

QString RaceRecord::fileStem() const {
  // The last part is appended after both arg() calls, so its %1 survives for the race number:
  // competition 3, group 2 gives race_3_2_%1.csv.
  return QStringLiteral("race_%1_%2_").arg(competition_).arg(group_) + QStringLiteral("%1.csv");
}

QString RaceRecord::newJournalName(int competition, int group) {
  // The time names it for the operator; the counter keeps two races begun in one millisecond
  // apart.
  static std::atomic<int> counter{0};
  return QStringLiteral("race_%1_%2_%3_%4.journal")
      .arg(competition)
      .arg(group)
      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")))
      .arg(++counter);
}

QString RaceRecord::journalLine(const QStringList& fields) {
  QStringList clean;
  // Taken by value, so the caller's list stays unchanged while the separators are replaced.
  for (QString f : fields) {
    f.replace(QLatin1Char('\t'), QLatin1Char(' '));
    f.replace(QLatin1Char('\n'), QLatin1Char(' '));
    f.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.push_back(f);
  }
  return clean.join(QLatin1Char('\t'));
}
