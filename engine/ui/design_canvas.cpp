/*
 * Maps a scene in design units onto the widget with one scale taken from the width. A resize goes
 * through relayout, which updates the scale, the visible size, the scene rectangle and the
 * transform before it tells the listeners.
 */
#include "engine/ui/design_canvas.h"

#include <QResizeEvent>

namespace engine {

DesignCanvas::DesignCanvas(QWidget* parent) : QGraphicsView(parent) {
  setScene(&scene_);
  setBackgroundBrush(Qt::black);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                 QPainter::TextAntialiasing);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  scene_.setSceneRect(0, 0, kDesignWidth, kDesignHeight);
  scene_.setItemIndexMethod(QGraphicsScene::NoIndex);
}

void DesignCanvas::addLayoutListener(std::function<void(QSizeF)> listener) {
  listeners_.push_back(std::move(listener));
  // Called at once, so a new listener need not wait for the next resize to learn the size.
  listeners_.back()(visible_);
}

void DesignCanvas::setPartialRepaint(bool on) {
  if (on == partialRepaint()) return;
  setViewportUpdateMode(on ? MinimalViewportUpdate : FullViewportUpdate);
  if (!on) viewport()->update();
}

void DesignCanvas::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  relayout();
}

void DesignCanvas::relayout() {
  const QSize px = viewport()->size();
  // A zero width would make the scale zero, and the height is divided by it below.
  if (px.width() <= 0 || px.height() <= 0) return;
  // A 1280 × 800 viewport gives a scale of 2/3 and a visible area of 1920 × 1200.
  scale_ = px.width() / kDesignWidth;
  visible_ = QSizeF(kDesignWidth, px.height() / scale_);
  scene_.setSceneRect(QRectF(QPointF(0, 0), visible_));
  setTransform(QTransform::fromScale(scale_, scale_));
  for (auto& l : listeners_) l(visible_);
}

}  // namespace engine
