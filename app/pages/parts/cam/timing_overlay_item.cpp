/*
 * Paints the timing state over a camera picture: labelled marker outlines first, then a text panel
 * at the top left, which covers outlines beneath it. Each paint asks the state afresh for what
 * applies at the scheduler's current instant. Marker corners come in frame pixels and pass through
 * toItem, which maps them into FramePainter's destination rectangle.
 */
#include "app/pages/parts/cam/timing_overlay_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>

#include "app/pages/parts/cam/frame_painter.h"
#include "app/ui/fonts.h"

namespace {

constexpr QRgb kGateColor = 0xFF3CFF50;
constexpr QRgb kOtherColor = 0xFFFF9A1F;
constexpr double kOutlineWidth = 3;
constexpr double kMargin = 10;
constexpr double kPadding = 6;

}  // namespace

TimingOverlayItem::TimingOverlayItem(const TimingOverlayState& state, engine::Scheduler& scheduler,
                                     QRectF picture, QGraphicsItem* parent)
    : QGraphicsItem(parent), state_(state), scheduler_(scheduler), size_(picture.size()) {
  // Item coordinates start at the picture's corner, so size_ alone describes the area.
  setPos(picture.topLeft());
  setFlag(ItemClipsToShape);
}

QPointF TimingOverlayItem::toItem(QPointF framePoint) const {
  const QSize frame = state_.frameSize();
  // An empty frame size would mean dividing by zero, so the point stays unscaled.
  if (frame.isEmpty()) return framePoint;
  const QRectF to = FramePainter::destination(size_);
  // With a frame 640 wide shown 320 wide from x = 10, frame x 100 becomes 10 + 100 * 320 / 640 =
  // 60.
  return QPointF(to.left() + framePoint.x() * to.width() / frame.width(),
                 to.top() + framePoint.y() * to.height() / frame.height());
}

void TimingOverlayItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  // Read once so that outlines and text lines describe the same instant.
  const engine::SteadyTime now = scheduler_.steadyNow();
  const QRectF area = boundingRect();
  p->save();
  p->setClipRect(area, Qt::IntersectClip);
  p->setRenderHint(QPainter::Antialiasing);

  const QFont labelFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 18, 700);
  const QFontMetricsF labelMetrics(labelFont);
  p->setFont(labelFont);
  for (const TimingOverlayState::Outline& outline : state_.outlines(now)) {
    const auto& marker = outline.marker;
    // A marker without a gate name gets the other colour and is labelled by its id.
    const QColor colour = QColor::fromRgba(marker.gate.isEmpty() ? kOtherColor : kGateColor);
    QPolygonF shape;
    for (const QPointF& corner : marker.corners) shape << toItem(corner);
    p->setPen(QPen(colour, kOutlineWidth));
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(shape);
    // The label above the marker's top edge, kept inside the picture.
    const QString label = marker.gate.isEmpty() ? QStringLiteral("id %1").arg(marker.id)
                                                : QStringLiteral("gate %1").arg(marker.gate);
    const QRectF bounds = shape.boundingRect();
    QRectF box(0, 0, labelMetrics.horizontalAdvance(label) + 2 * kPadding,
               labelMetrics.height() + kPadding);
    box.moveBottomLeft(QPointF(bounds.left(), bounds.top() - 4));
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow;
    // a label wider than the picture then starts at 0. In a 300 wide area an 80 wide label stays
    // between 0 and 220.
    box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, area.width() - box.width())));
    // For a marker at the top edge this pushes the label down over the marker itself.
    box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, area.height() - box.height())));
    p->setPen(Qt::NoPen);
    p->setBrush(colour);
    p->drawRoundedRect(box, 4, 4);
    p->setPen(Qt::black);
    p->drawText(box, Qt::AlignCenter, label);
  }

  const QFont textFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 17, 500);
  const QFontMetricsF textMetrics(textFont);
  const QStringList lines = state_.lines(now);
  double width = 0;
  for (const QString& line : lines) width = std::max(width, textMetrics.horizontalAdvance(line));
  const double lineHeight = textMetrics.height();
  const QRectF panel(kMargin, kMargin, width + 2 * kPadding,
                     lineHeight * double(lines.size()) + 2 * kPadding);
  p->setPen(Qt::NoPen);
  p->setBrush(QColor(0, 0, 0, 170));
  p->drawRoundedRect(panel, 6, 6);
  p->setFont(textFont);
  // The lap lines come last, one per lap shown; flagged laps stand out.
  const auto& laps = state_.lastLaps();
  const std::size_t firstLap = std::size_t(lines.size()) - laps.size();
  double y = panel.top() + kPadding;
  for (std::size_t i = 0; i < std::size_t(lines.size()); ++i) {
    // The index test must come first: the subtraction is unsigned and would wrap for earlier
    // lines.
    const bool flagged = i >= firstLap && laps[i - firstLap].flag != LapFlag::none;
    p->setPen(flagged ? QColor::fromRgba(kOtherColor) : QColor(Qt::white));
    p->drawText(QRectF(panel.left() + kPadding, y, width, lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter, lines[qsizetype(i)]);
    y += lineHeight;
  }
  p->restore();
}
