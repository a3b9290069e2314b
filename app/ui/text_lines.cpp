#include "app/ui/text_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

QStringList elidedLines(const QString& text, const QFont& font, double width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || maxLines <= 0) return lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  int lastStart = 0;
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lastStart = line.textStart();
    lines << text.mid(line.textStart(), line.textLength());
  }
  const bool more = layout.createLine().isValid();
  layout.endLayout();
  if (more && !lines.isEmpty()) {
    // The rest of the text from the last kept line on, cut to one line with an ellipsis.
    const QString rest = text.mid(lastStart).simplified();
    lines.back() = QFontMetricsF(font).elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
  }
  for (QString& l : lines) l = l.trimmed();
  return lines;
}
