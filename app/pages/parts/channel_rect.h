#pragma once

#include <QFont>
#include <QGraphicsObject>

#include "app/models/channel_type.h"

/// One lane's button of the video channel selector: a box in the lane's colour showing "CH" and
/// the lane's current channel number. A tap moves the number on: 1, 2, … 8, then 1 again. The
/// number lives in the shared values, so every selector shows the same numbers.
class ChannelRect : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 80;
  static constexpr double kHeight = 34;
  static constexpr int kLastChannel = 8;

  explicit ChannelRect(ChannelType lane, QGraphicsItem* parent = nullptr);

  ChannelType lane() const { return lane_; }
  /// The text shown now, e.g. "CH3".
  QString label() const;
  /// What a tap does: the next channel number for this lane, then a redraw.
  void onTap();
  /// The number that follows `n`: n + 1 up to 8, then 1.
  static int nextChannel(int n);

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  ChannelType lane_;
  QFont font_;
};
