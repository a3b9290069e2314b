/*
 * Draws a race button from two pieces of state, its label and its active flag. The setters change
 * that state and request a repaint only when the value really differs, so repeated calls with the
 * same value cost nothing.
 */
#include "app/pages/parts/cam/cam_button_face.h"

#include <QPainter>

#include "app/ui/fonts.h"

namespace {
constexpr double kRadius = 10;
constexpr double kBorderWidth = 5;
}  // namespace

CamButtonFace::CamButtonFace(QString label, QGraphicsItem* parent)
    : QGraphicsItem(parent), label_(std::move(label)) {}

void CamButtonFace::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  update();
}

void CamButtonFace::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  update();
}

void CamButtonFace::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  // Qt centres a stroke on its path, so the 5 wide border needs an inset of 2.5 to stay inside the
  // bounding rectangle. The path radius shrinks alike, 10 - 2.5 = 7.5, which puts the outer edge
  // at radius 10.
  const QRectF inner = boundingRect().adjusted(kBorderWidth / 2, kBorderWidth / 2,
                                               -kBorderWidth / 2, -kBorderWidth / 2);
  painter->setPen(QPen(QColor::fromRgba(kBorder), kBorderWidth));
  painter->setBrush(QColor::fromRgba(active_ ? kActiveFill : kFill));
  painter->drawRoundedRect(inner, kRadius - kBorderWidth / 2, kRadius - kBorderWidth / 2);
  painter->setPen(Qt::white);
  painter->setFont(appFont("HarmonyOS Sans SC", 22, 900));
  painter->drawText(boundingRect(), Qt::AlignCenter, text());
}
