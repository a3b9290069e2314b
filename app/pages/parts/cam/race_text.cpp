#include "app/pages/parts/cam/race_text.h"

#include <QFontMetricsF>
#include <algorithm>

#include "app/ui/fonts.h"

void drawRaceText(QPainter& painter, const QRectF& box, const QString& text) {
  const QFont font = appFont("Hanyi", 82);
  const QFontMetricsF metrics(font);
  // Tabular figures: every digit takes the advance of the widest one, so the clock does not
  // wobble as its digits change.
  double cell = 0;
  for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1))
    cell = std::max(cell, metrics.horizontalAdvance(d));
  auto advance = [&](QChar c) { return c.isDigit() ? cell : metrics.horizontalAdvance(c); };
  double width = 0;
  for (QChar c : text) width += advance(c);

  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Shear about the box's centre line so the text stays centred.
  painter.translate(box.center());
  painter.shear(-0.05, 0);
  painter.translate(-box.center());
  double x = box.center().x() - width / 2;
  for (QChar c : text) {
    const double w = advance(c);
    painter.drawText(QRectF(x, box.top(), w, box.height()), Qt::AlignCenter, QString(c));
    x += w;
  }
  painter.restore();
}
