/*
 * Turns each valid frame signalled by the attached sink into an image, keeps the latest one and
 * repaints with it.
 */
#include "app/pages/parts/video_view.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include "engine/media/video_frame_image.h"

VideoView::VideoView(QGraphicsItem* parent) : QGraphicsObject(parent) {}

VideoView::~VideoView() {
  attach(nullptr);
}

void VideoView::attach(QVideoSink* sink) {
  // The old sink is disconnected first; otherwise both sinks would feed this view.
  if (connection_) QObject::disconnect(connection_);
  sink_ = sink;
  if (sink_)
    connection_ = QObject::connect(sink_, &QVideoSink::videoFrameChanged, this,
                                   [this](const QVideoFrame& f) { take(f); });
}

void VideoView::setSize(QSizeF size) {
  if (size == size_) return;
  // Must come before size_ changes, because the scene still needs the old bounding box here.
  prepareGeometryChange();
  size_ = size;
}

void VideoView::take(const QVideoFrame& frame) {
  // An invalid frame (the player stopped) keeps the last picture, as a paused clip does.
  if (!frame.isValid()) return;
  QImage picture = engine::videoFrameToImage(frame);
  if (picture.isNull()) return;
  frame_ = std::move(picture);
  update();
  // Runs last, so the callback already finds the new picture in frame().
  if (onFrame_) onFrame_();
}

void VideoView::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  if (frame_.isNull() || size_.isEmpty()) return;
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(boundingRect(), frame_);
}
