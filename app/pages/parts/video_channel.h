#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <array>

class ChannelRect;

/// The lane channel legend: "VIDEO CHANNEL" and one ChannelRect per lane (blue, yellow, green),
/// in one row.
class VideoChannel : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kTextGap = 10;
  static constexpr double kRectGap = 18;
  static inline const QString kTitle = QStringLiteral("VIDEO CHANNEL");

  explicit VideoChannel(QGraphicsItem* parent = nullptr);

  /// The lane buttons, in lane order.
  const std::array<ChannelRect*, 3>& rects() const { return rects_; }
  double width() const { return width_; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QFont font_;
  double textWidth_ = 0;
  double width_ = 0;
  std::array<ChannelRect*, 3> rects_{};
};
