/*
 * Plays the start pictures one after another, then announces the start on the event bus. `show`
 * runs one step and schedules the next through the scope's timers, while a single controller,
 * reused for each picture, drives the scale and opacity read by `paint`.
 */
#include "app/pages/parts/cam/cam_start_show.h"

#include <QPainter>

#include "app/managers/event_manager.h"
#include "app/pages/parts/cam/cam_sound.h"
#include "app/ui/asset_image.h"

namespace curves = engine::curves;

CamStartShow::CamStartShow(engine::Scheduler& scheduler, QSizeF size, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      size_(size),
      scope_(scheduler),
      controller_(std::make_unique<engine::AnimationController>(scope_.scheduler(), kStep)) {
  tick_ = controller_->addListener([this] { update(); });
  if (!soundPlaying_) {
    soundPlaying_ = true;
    playCamSound(QStringLiteral("Start"));
    scope_.after(kSoundGuard, [this] { soundPlaying_ = false; });
  }
  show(0);
}

void CamStartShow::show(int step) {
  step_ = step;
  // The previous step left the controller at its end, so it is rewound before running forward
  // again.
  controller_->setValue(0);
  controller_->forward();
  scope_.after(kStep, [this] {
    if (step_ + 1 < int(kPictures.size())) {
      scope_.after(kPause, [this] { show(step_ + 1); });
      return;
    }
    finished_ = true;
    // Fired after the last picture's full step, with no pause following.
    EventManager::eventBus().fire(TrackMoveEvent{ControlType::start});
  });
}

double CamStartShow::scaleValue() const {
  // The scale falls from 1.3 to 1.0, dipping briefly below 1.0 because the curve overshoots.
  return 1.3 + (1.0 - 1.3) * curves::easeOutBack().transform(controller_->value());
}

double CamStartShow::opacityValue() const {
  // The picture stays opaque until 0.7 of the step, then fades to nothing at 1.0.
  return 1.0 - curves::interval(0.7, 1.0, curves::easeOut()).transform(controller_->value());
}

void CamStartShow::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QImage image = assetImage(picture());
  if (image.isNull()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setOpacity(opacityValue());
  const double h = pictureHeight() * scaleValue();
  const double w = h * image.width() / image.height();
  const QPointF c = boundingRect().center();
  painter->drawImage(QRectF(c.x() - w / 2, c.y() - h / 2, w, h), image);
}
