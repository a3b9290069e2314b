#pragma once

#include <QGraphicsItem>

#include "app/pages/parts/cam/timing_overlay_state.h"

/// Paints a camera view's timing overlay over its picture: the outlines of the markers read lately
/// with their gate label, and in the top left corner the frames read and dropped per second, the
/// last gate passed and the pilot's last three laps. It covers the picture's area only and paints
/// nothing outside it, so repainting it repaints no more of the page.
class TimingOverlayItem : public QGraphicsItem {
 public:
  /// `state` and `scheduler` must outlive the item; `picture` is the picture's area in the
  /// parent's coordinates (the item sits at its top left corner).
  TimingOverlayItem(const TimingOverlayState& state, engine::Scheduler& scheduler, QRectF picture,
                    QGraphicsItem* parent = nullptr);

  /// Where a point of the frame (in its pixels) lands in the item, as the picture is painted.
  QPointF toItem(QPointF framePoint) const;

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  const TimingOverlayState& state_;
  engine::Scheduler& scheduler_;
  QSizeF size_;
};
