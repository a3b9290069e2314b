/*
 * Drives a card's opacity and scale from one controller, whose ticks run applyValue and whose
 * forward and reverse runs are started by steps on the card's scope.
 */
#include "app/pages/parts/staggered_fade_card.h"

#include "app/pages/parts/card_turn.h"

StaggeredFadeCard::StaggeredFadeCard(engine::Scheduler& scheduler, int placeIndex,
                                     QPointF scaleOrigin, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      placeIndex_(placeIndex),
      scope_(scheduler),
      controller_(std::make_unique<engine::AnimationController>(scope_.scheduler(), kFade)) {
  controller_->setCurve(engine::curves::easeOutCubic());
  controller_->setReverseCurve(engine::curves::easeOutCubic().flipped());
  scope_.adopt(controller_->addListener([this] { applyValue(); }));
  setTransformOriginPoint(scaleOrigin);
  // Applied once by hand, so the card does not show at full opacity before the first tick.
  applyValue();
  // Place 3 starts after 3 × 80 = 240 ms.
  scope_.after(kStagger * placeIndex_, [this] { controller_->forward(); });
}

StaggeredFadeCard::~StaggeredFadeCard() {
  close();
}

void StaggeredFadeCard::close() {
  // The scope closes first, because its pending steps use controller_, which is null afterwards.
  scope_.close();
  controller_.reset();
}

double StaggeredFadeCard::fadeValue() const {
  return controller_ ? controller_->curvedValue() : 0;
}

void StaggeredFadeCard::onRefreshEvent() {
  staggeredTurn(
      scope_, kStagger * placeIndex_, kFadeInAfter, [this] { controller_->reverse(); },
      [this] { controller_->forward(); });
}

void StaggeredFadeCard::applyValue() {
  const double v = fadeValue();
  setOpacity(v);
  setScale(0.8 + 0.2 * v);
}
