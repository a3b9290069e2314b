#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QPointer>
#include <functional>

class QVideoSink;
class QVideoFrame;

/// Shows the frames a video player delivers to its sink, stretched over the item's box (the
/// screen sizes the box to the clip's aspect ratio). Draws nothing until a frame arrived.
class VideoView : public QGraphicsObject {
  Q_OBJECT
 public:
  explicit VideoView(QGraphicsItem* parent = nullptr);
  ~VideoView() override;

  /// Shows the frames of `sink` (null detaches).
  void attach(QVideoSink* sink);
  void setSize(QSizeF size);
  /// Runs after each new frame (the screen lays the box out again when the size became known).
  void setOnFrame(std::function<void()> fn) { onFrame_ = std::move(fn); }
  bool hasFrame() const { return !frame_.isNull(); }
  const QImage& frame() const { return frame_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void take(const QVideoFrame& frame);

  QPointer<QVideoSink> sink_;
  QMetaObject::Connection connection_;
  QSizeF size_;
  QImage frame_;
  std::function<void()> onFrame_;
};
