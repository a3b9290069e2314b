/*
 * Shows one short message at a time, centred on the view. show replaces the current toast at once,
 * fades the new one in and sets a timer; the timer calls dismiss, which fades it out and posts its
 * removal.
 */
#include "engine/ui/toast_host.h"

namespace engine {

struct ToastHost::Toast {
  std::unique_ptr<QGraphicsItem> item;
  std::unique_ptr<AnimationController> fade;
  Scope scope;
  explicit Toast(Scheduler& s) : scope(s) {}
};

ToastHost::ToastHost(QGraphicsScene& scene, Scheduler& scheduler, double z)
    : scene_(&scene), scheduler_(&scheduler), z_(z) {}

ToastHost::~ToastHost() {
  if (current_) {
    // The timer and the fade go first, because both can still act on the item.
    current_->scope.close();
    current_->fade.reset();
    if (current_->item && current_->item->scene()) scene_->removeItem(current_->item.get());
  }
}

void ToastHost::place(QGraphicsItem* item) const {
  const QRectF r = item->boundingRect();
  item->setPos(viewSize_.width() / 2 - r.center().x(), viewSize_.height() / 2 - r.center().y());
}

void ToastHost::show(QGraphicsItem* content, Millis display) {
  if (current_) {
    // The old toast is dropped without a fade-out. Resetting its fade also releases the listener
    // that dismiss may have added.
    auto old = std::move(current_);
    old->scope.close();
    old->fade.reset();
    if (old->item->scene()) scene_->removeItem(old->item.get());
  }
  auto toast = std::make_shared<Toast>(*scheduler_);
  toast->item.reset(content);
  content->setZValue(z_);
  content->setOpacity(0);
  place(content);
  scene_->addItem(content);
  toast->fade = std::make_unique<AnimationController>(*scheduler_, kFade);
  auto* fade = toast->fade.get();
  fade->addListener([content, fade] { content->setOpacity(fade->value()); });
  fade->forward();
  std::weak_ptr<Toast> weak = toast;
  // The display time starts after the fade-in. The weak pointer lets a replaced toast die before
  // its timer would fire.
  toast->scope.after(kFade + display, [this, weak] {
    if (auto t = weak.lock()) dismiss(t);
  });
  current_ = std::move(toast);
}

void ToastHost::dismiss(const std::shared_ptr<Toast>& toast) {
  // The listener holds the toast that owns the fade; the reset in the posted task breaks that
  // cycle.
  toast->fade->addStatusListener([this, toast](AnimationStatus s) {
    if (s != AnimationStatus::Dismissed) return;
    // Removal happens on a later turn: we are inside the controller's own notification.
    scheduler_->post([this, toast] {
      // A newer toast may have taken over since the task was posted, and it must stay.
      if (current_ == toast) current_.reset();
      toast->fade.reset();
      if (toast->item && toast->item->scene()) scene_->removeItem(toast->item.get());
      toast->item.reset();
    });
  });
  toast->fade->reverse();
}

void ToastHost::setViewSize(QSizeF size) {
  viewSize_ = size;
  if (current_ && current_->item) place(current_->item.get());
}

QGraphicsItem* ToastHost::current() const {
  return current_ ? current_->item.get() : nullptr;
}

}  // namespace engine
