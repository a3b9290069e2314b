/*
 * Paints an arc whose start and sweep depend on scheduler time alone. Entering or leaving a scene,
 * or being shown or hidden, starts or stops the repaint tick.
 */
#include "app/ui/spinner.h"

#include <QPainter>
#include <cmath>

Spinner::Spinner(engine::Scheduler& scheduler, double diameter, QColor color, double strokeWidth,
                 QGraphicsItem* parent)
    : QGraphicsObject(parent),
      diameter_(diameter),
      color_(color),
      strokeWidth_(strokeWidth),
      scope_(scheduler) {}

std::pair<double, double> Spinner::arcAt(engine::Millis now) {
  const double ms = double(now.count());
  const double turn = std::fmod(ms, 1400.0) / 1400.0;
  // Runs from 0 to 1 and back every 1800 ms. At 900 ms it is 1, so the sweep is 30 + 240 = 270
  // degrees.
  const double breath = 0.5 - 0.5 * std::cos(2 * M_PI * std::fmod(ms, 1800.0) / 1800.0);
  return {-360.0 * turn, 30.0 + 240.0 * breath};
}

void Spinner::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  const auto [start, sweep] = arcAt(scope_.scheduler().now());
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(QPen(color_, strokeWidth_, Qt::SolidLine, Qt::RoundCap));
  p->setBrush(Qt::NoBrush);
  // Half the stroke falls outside the path, so the inset keeps it within boundingRect.
  const double m = strokeWidth_ / 2;
  // Qt counts sixteenths of a degree, counterclockwise when positive.
  p->drawArc(boundingRect().adjusted(m, m, -m, -m), int(start * 16), int(-sweep * 16));
}

QVariant Spinner::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Both notices come after the change, so syncTicking reads the new state.
  if (change == ItemSceneHasChanged || change == ItemVisibleHasChanged) syncTicking();
  return QGraphicsObject::itemChange(change, value);
}

void Spinner::syncTicking() {
  const bool shown = scene() && isVisible();
  if (shown && !tick_.active()) {
    tick_ = scope_.every(kFrame, [this] { update(); });
  } else if (!shown && tick_.active()) {
    tick_.cancel();
  }
}
