#pragma once

#include <QGraphicsObject>
#include <memory>

#include "app/managers/event_manager.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

/// A card that fades and zooms in after a stagger of its place × 80 ms, and on its board's
/// refresh event fades out after the same stagger and in again 600 ms after the fade-out
/// started. At animation value v it is drawn with opacity v and scaled by 0.8 + 0.2 × v about its
/// scale origin. The 500 ms controller runs ease-out cubic forward and the flipped ease-out cubic
/// in reverse.
///
/// The card keeps its own scope: closing it cancels its subscription and pending steps and
/// releases the controller, so late steps do nothing.
class StaggeredFadeCard : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr engine::Millis kFade{500};
  static constexpr engine::Millis kStagger{80};
  static constexpr engine::Millis kFadeInAfter{600};

  ~StaggeredFadeCard() override;

  int placeIndex() const { return placeIndex_; }
  /// The animation value: 0 hidden, 1 fully shown.
  double fadeValue() const;
  /// What the card does on its board's refresh event.
  void onRefreshEvent();
  /// Cancels the subscription and pending steps and releases the controller. Idempotent.
  void close();
  bool closed() const { return controller_ == nullptr; }

 protected:
  /// A card of place `placeIndex` scaled about `scaleOrigin` (card coordinates). The fade-in is
  /// scheduled at once.
  StaggeredFadeCard(engine::Scheduler& scheduler, int placeIndex, QPointF scaleOrigin,
                    QGraphicsItem* parent);
  /// Subscribes the card to `Event`, its board's refresh event.
  template <class Event>
  void listenTo() {
    scope_.adopt(EventManager::eventBus().on<Event>([this](const Event&) { onRefreshEvent(); }));
  }
  engine::Scope& scope() { return scope_; }

 private:
  void applyValue();

  int placeIndex_;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> controller_;
};
