#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/animation_controller.h"

namespace engine {

/// Options of one modal layer.
struct DialogOptions {
  QColor barrierColor = QColor(0, 0, 0, 138);
  bool barrierDismissible = true;
  Millis duration{300};
  /// Sets the content's look for the layer's animation value t (0 closed, 1 open). Default: fade.
  std::function<void(QGraphicsItem& content, double t)> transition;
  /// Runs when the layer's result is delivered: the moment it starts to close (button or barrier).
  std::function<void()> onResult;
};

/// Modal layers above the pages: a barrier that swallows input (and closes the layer on tap or Esc
/// when allowed) and the content centred on the visible canvas. Layers stack; the top one closes
/// first. While a layer is open it holds the keyboard focus, so keys never reach the pages under
/// it; when the last one closes, the focus returns to the item that had it (or asked for it while
/// the dialog was open).
class DialogHost {
 public:
  DialogHost(QGraphicsScene& scene, Scheduler& scheduler, double z = 1000);
  ~DialogHost();

  /// Takes ownership of `content` and opens it as the new top layer.
  void open(QGraphicsItem* content, DialogOptions options = {});
  /// Closes the top layer (delivering its result first); false when none is open.
  bool closeTop();
  /// Layers open and not closing.
  std::size_t count() const;
  /// Content of the top layer that is not closing, or nullptr.
  QGraphicsItem* topContent() const;
  void setViewSize(QSizeF size);

 private:
  struct Layer;
  void close(const std::shared_ptr<Layer>& layer);
  void place(Layer& layer) const;
  Layer* topOpen() const;
  void rememberFocus(QGraphicsItem* item);
  void focusTop();
  void onFocusChanged(QGraphicsItem* now);
  void restoreFocus();

  QGraphicsScene* scene_;
  Scheduler* scheduler_;
  double z_;
  QSizeF viewSize_{1920, 1080};
  std::vector<std::shared_ptr<Layer>> layers_;
  QPointer<QGraphicsObject> focusBefore_;
  QMetaObject::Connection focusWatch_;
  bool refocusing_ = false;
};

}  // namespace engine
