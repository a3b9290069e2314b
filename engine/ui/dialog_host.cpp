/*
 * Stacks modal layers on a graphics scene, pairing an input-blocking barrier with centred content
 * and one animation that drives both. open builds a layer, takes the keyboard focus and plays the
 * animation forward; close marks the layer, hands the focus on, delivers the result and plays it
 * backward. The items are destroyed in a task posted after the animation ends, so a closing layer
 * stays in the list for a while and the closing flag tells it from an open one. A watch on the
 * scene's focus changes pulls the keyboard back to the top open layer.
 */
#include "engine/ui/dialog_host.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace engine {

namespace {
/// Covers the canvas, swallows every pointer event and every key that reaches it while it holds
/// the keyboard focus, and reports taps and Esc.
class Barrier : public QGraphicsObject {
 public:
  Barrier(QColor color, std::function<void()> onTap, std::function<void()> onEscape)
      : color_(color), onTap_(std::move(onTap)), onEscape_(std::move(onEscape)) {
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
    // Without this flag, setFocus in focusTop would have no effect and keys would go past the
    // barrier.
    setFlag(ItemIsFocusable);
  }
  void setSize(QSizeF s) {
    // Qt needs this call before the bounding rectangle changes, or the scene keeps stale geometry.
    prepareGeometryChange();
    size_ = s;
  }
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->fillRect(boundingRect(), color_);
  }

 protected:
  // Accepting the press makes the barrier the mouse grabber, so the matching release arrives here
  // too.
  void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
    e->accept();
    if (onTap_ && boundingRect().contains(e->pos())) onTap_();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // F11 still belongs to the window (fullscreen); every other key stops here.
    if (e->key() == Qt::Key_F11) {
      e->ignore();
      return;
    }
    e->accept();
    // Closing a layer moves the focus to the one below, so a held Esc would close the whole stack
    // if auto-repeat counted.
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat() && onEscape_) onEscape_();
  }
  void keyReleaseEvent(QKeyEvent* e) override { e->setAccepted(e->key() != Qt::Key_F11); }

 private:
  QColor color_;
  std::function<void()> onTap_;
  std::function<void()> onEscape_;
  QSizeF size_{1920, 1080};
};
}  // namespace

// Shared by the layer list and the closing callbacks. The animation is declared after the two
// items its listener touches, so it is destroyed before them.
struct DialogHost::Layer {
  std::unique_ptr<Barrier> barrier;
  std::unique_ptr<QGraphicsItem> content;
  std::unique_ptr<AnimationController> anim;
  DialogOptions options;
  bool closing = false;
};

DialogHost::DialogHost(QGraphicsScene& scene, Scheduler& scheduler, double z)
    : scene_(&scene), scheduler_(&scheduler), z_(z) {
  focusWatch_ = QObject::connect(
      &scene, &QGraphicsScene::focusItemChanged,
      [this](QGraphicsItem* now, QGraphicsItem*, Qt::FocusReason) { onFocusChanged(now); });
}

DialogHost::~DialogHost() {
  // Removing items below can change the scene's focus, which must not call back into a host being
  // torn down.
  QObject::disconnect(focusWatch_);
  for (auto& l : layers_) {
    l->anim.reset();
    if (l->content && l->content->scene()) scene_->removeItem(l->content.get());
    if (l->barrier && l->barrier->scene()) scene_->removeItem(l->barrier.get());
  }
}

void DialogHost::place(Layer& layer) const {
  layer.barrier->setSize(viewSize_);
  const QRectF r = layer.content->boundingRect();
  // Centre the content; transitions scale about its centre.
  layer.content->setTransformOriginPoint(r.center());
  // Subtracting the rectangle's centre also handles content whose origin is not its top left
  // corner. A 400 × 200 rectangle at (0, 0) in a 1920 × 1080 view lands at (760, 440); one
  // starting at (-200, -100) lands at (960, 540).
  layer.content->setPos(viewSize_.width() / 2 - r.center().x(),
                        viewSize_.height() / 2 - r.center().y());
}

void DialogHost::open(QGraphicsItem* content, DialogOptions options) {
  auto layer = std::make_shared<Layer>();
  // The barrier belongs to the layer, so a shared pointer in its callbacks would keep the layer
  // alive forever.
  std::weak_ptr<Layer> weak = layer;
  const bool dismissible = options.barrierDismissible;
  auto dismiss = [this, weak, dismissible] {
    if (!dismissible) return;
    if (auto l = weak.lock()) close(l);
  };
  layer->barrier = std::make_unique<Barrier>(options.barrierColor, dismiss, dismiss);
  layer->content.reset(content);
  layer->options = std::move(options);
  if (!layer->options.transition) {
    layer->options.transition = [](QGraphicsItem& c, double t) { c.setOpacity(t); };
  }
  // Two levels per layer: from a base of 1000, the first gets 1000 for the barrier and 1001 for
  // the content, and a second above it gets 1002 and 1003.
  const double z = z_ + double(layers_.size()) * 2;
  layer->barrier->setZValue(z);
  content->setZValue(z + 1);
  place(*layer);
  scene_->addItem(layer->barrier.get());
  scene_->addItem(content);

  layer->anim = std::make_unique<AnimationController>(*scheduler_, layer->options.duration);
  auto* anim = layer->anim.get();
  Layer* raw = layer.get();
  // Raw pointers are enough, since the layer owns the animation that holds this listener; a shared
  // pointer would form a cycle.
  anim->addListener([raw, anim] {
    raw->barrier->setOpacity(anim->value());
    raw->options.transition(*raw->content, anim->value());
  });
  // Start from the closed look instead of waiting for the first animation tick to set it.
  raw->barrier->setOpacity(0);
  raw->options.transition(*content, 0);
  // The first dialog remembers where the keyboard was; it goes back there when the last closes.
  if (count() == 0) rememberFocus(scene_->focusItem());
  layers_.push_back(layer);
  // The layer must already be in the list, because focusTop looks it up there.
  focusTop();
  anim->forward();
}

DialogHost::Layer* DialogHost::topOpen() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if (!(*it)->closing) return it->get();
  return nullptr;
}

// The guarded pointer works on QObjects, so a plain graphics item is remembered as nothing.
void DialogHost::rememberFocus(QGraphicsItem* item) {
  QGraphicsObject* object = item ? item->toGraphicsObject() : nullptr;
  focusBefore_ = object;
}

void DialogHost::focusTop() {
  Layer* top = topOpen();
  if (!top) return;
  // setFocus emits focusItemChanged, which calls onFocusChanged; the flag makes that nested call
  // return.
  refocusing_ = true;
  top->barrier->setFocus(Qt::OtherFocusReason);
  refocusing_ = false;
}

void DialogHost::onFocusChanged(QGraphicsItem* now) {
  Layer* top = topOpen();
  if (refocusing_ || !top) return;
  if (now &&
      (now == top->barrier.get() || now == top->content.get() || top->content->isAncestorOf(now)))
    return;
  // A page under the dialog took the keyboard (it opened or its window activated) or a tap
  // cleared it: the dialog keeps it, and the page gets it back when the dialog closes.
  if (now) rememberFocus(now);
  focusTop();
}

void DialogHost::restoreFocus() {
  if (topOpen()) {
    focusTop();
    return;
  }
  QGraphicsObject* before = focusBefore_.data();
  focusBefore_.clear();
  // The remembered item may have been deleted, moved, hidden or disabled while the dialog was up.
  // In that case the focus is cleared, so the closing barrier stops receiving keys.
  if (before && before->scene() == scene_ && before->isVisible() && before->isEnabled())
    before->setFocus(Qt::OtherFocusReason);
  else if (scene_->focusItem())
    scene_->setFocusItem(nullptr);
}

bool DialogHost::closeTop() {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (!(*it)->closing) {
      close(*it);
      return true;
    }
  }
  return false;
}

void DialogHost::close(const std::shared_ptr<Layer>& layer) {
  if (layer->closing) return;
  // Set before restoreFocus, so topOpen already skips this layer.
  layer->closing = true;
  restoreFocus();
  if (layer->options.onResult) layer->options.onResult();
  auto finish = [this, layer] {
    // Posted because finish can run inside the animation's own status notification, where
    // destroying the animation would pull it from under its caller. Resetting it also breaks the
    // cycle made by the status listener, which holds the layer.
    scheduler_->post([this, layer] {
      std::erase(layers_, layer);
      layer->anim.reset();
      if (layer->content->scene()) scene_->removeItem(layer->content.get());
      if (layer->barrier->scene()) scene_->removeItem(layer->barrier.get());
      layer->content.reset();
      layer->barrier.reset();
    });
  };
  layer->anim->addStatusListener([finish](AnimationStatus s) {
    if (s == AnimationStatus::Dismissed) finish();
  });
  // A layer closed before its first tick has nothing to play back, so it goes straight to removal.
  if (layer->anim->value() <= 0) {
    finish();
    return;
  }
  layer->anim->reverse();
}

std::size_t DialogHost::count() const {
  return std::count_if(layers_.begin(), layers_.end(), [](const auto& l) { return !l->closing; });
}

QGraphicsItem* DialogHost::topContent() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if (!(*it)->closing) return (*it)->content.get();
  return nullptr;
}

void DialogHost::setViewSize(QSizeF size) {
  viewSize_ = size;
  for (auto& l : layers_) place(*l);
}

}  // namespace engine
