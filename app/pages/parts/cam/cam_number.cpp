/*
 * Shows a tappable lap target and keeps the shared lap count equal to it. A tap goes through the
 * wrapper to `onTap`, which changes the value unless a race start has locked it; control events
 * from the bus set and release that lock.
 */
#include "app/pages/parts/cam/cam_number.h"

#include <QPainter>

#include "app/pages/parts/cam/race_text.h"
#include "app/ui/scaled_asset.h"
#include "app/untils/card_sacle_factory.h"
#include "app/untils/my_consts.h"

/// The figure over the stretched frame picture.
class CamNumber::Face : public QGraphicsItem {
 public:
  explicit Face(const CamNumber& owner) : owner_(owner) {}
  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaledAsset(*painter, QStringLiteral("assets/images/cam_time_frame.png"), boundingRect());
    drawRaceText(*painter, boundingRect(), QString::number(owner_.value()));
  }

 private:
  const CamNumber& owner_;
};

CamNumber::CamNumber(engine::Scheduler& scheduler, QGraphicsItem* parent)
    : QGraphicsObject(parent), scope_(scheduler) {
  wrapper_ = new CardScaleFactory(
      scheduler, QSizeF(kWidth, kHeight), [this] { onTap(); }, this);
  wrapper_->setChild(new Face(*this));
  // The target shown is the target used: a new page starts at its own figure, not at the last
  // tap of an earlier race.
  MyConsts::lapCount() = value_;
  // The handler captures `this`, so the subscription is handed to the item's own scope.
  scope_.adopt(EventManager::eventBus().on<CamControlEvent>(
      [this](const CamControlEvent& e) { onCamControl(e.type); }));
}

void CamNumber::onTap() {
  if (locked_) {
    MyConsts::showOkToast(kLockedToast);
    return;
  }
  // 8 still steps to 9, and 9 wraps to 1, so 0 is never reached.
  value_ = value_ > 8 ? 1 : value_ + 1;
  MyConsts::lapCount() = value_;
  // The inner face draws the figure and this item paints nothing, so the face is what needs the
  // repaint.
  if (wrapper_->child()) wrapper_->child()->update();
}

void CamNumber::onCamControl(ControlType type) {
  // Other control types leave the lock as it is; a stop therefore does not unlock the target.
  if (type == ControlType::start) locked_ = true;
  if (type == ControlType::restart) locked_ = false;
}
