#pragma once

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPointer>
#include <memory>

#include "engine/animation/animation_controller.h"

namespace engine {

/// Shows one toast at a time, centred on the visible canvas, fading in and out over 250 ms. A new
/// toast replaces the one on screen.
class ToastHost {
 public:
  static constexpr Millis kFade{250};
  static constexpr Millis kDefaultDisplay{2000};

  ToastHost(QGraphicsScene& scene, Scheduler& scheduler, double z = 2000);
  ~ToastHost();

  /// Takes ownership of `content` (laid out around its own bounding rect) and shows it.
  void show(QGraphicsItem* content, Millis display = kDefaultDisplay);
  void setViewSize(QSizeF size);
  /// The toast on screen, or nullptr.
  QGraphicsItem* current() const;

 private:
  struct Toast;
  void dismiss(const std::shared_ptr<Toast>& toast);
  void place(QGraphicsItem* item) const;

  QGraphicsScene* scene_;
  Scheduler* scheduler_;
  double z_;
  QSizeF viewSize_{1920, 1080};
  std::shared_ptr<Toast> current_;
};

}  // namespace engine
