#include "app/pages/bottomBar/main_bottom_btn.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "app/controllers/mian_page_controller.h"
#include "app/managers/event_manager.h"
#include "app/state/app_context.h"
#include "app/ui/asset_image.h"
#include "app/untils/my_consts.h"

MainBottomBtn::MainBottomBtn(app::AppContext& context, QString imageA, QString imageB, int index,
                             QGraphicsItem* parent)
    : QGraphicsObject(parent),
      imageA_(std::move(imageA)),
      imageB_(std::move(imageB)),
      index_(index),
      pageController_(MainPageController::of(context)),
      controller_(std::make_unique<engine::AnimationController>(context.scheduler(), kPressDuration,
                                                                kReleaseDuration)) {
  setAcceptedMouseButtons(Qt::LeftButton);
  // Painted straight at device pixels (no item cache, which would hold the picture at design
  // size and stretch it on screens wider than 1920).
  setTransformOriginPoint(boundingRect().center());
  controller_->setCurve(engine::curves::ease());
  controller_->setReverseCurve(MyElasticInCurve(2.0, 0.6));
  tick_ = controller_->addListener([this] { applyScale(); });
  status_ = controller_->addStatusListener([this](engine::AnimationStatus s) {
    if (s == engine::AnimationStatus::Completed && springBack_) {
      springBack_ = false;
      controller_->reverse();
    }
  });
  if (pageController_)
    selection_ = pageController_->selectedIndex.observe([this](const int&) { update(); });
}

MainBottomBtn::~MainBottomBtn() {
  selection_.cancel();
  tick_.cancel();
  status_.cancel();
  controller_.reset();
}

bool MainBottomBtn::selected() const {
  return pageController_ && pageController_->selectedIndex.get() == index_;
}

double MainBottomBtn::scaleValue() const {
  return 1.0 + (kPressedScale - 1.0) * controller_->curvedValue();
}

void MainBottomBtn::applyScale() {
  setScale(scaleValue());
}

void MainBottomBtn::pointerDown() {
  down_ = true;
  springBack_ = false;
  controller_->forward();
}

void MainBottomBtn::pointerUp() {
  if (!down_) return;
  down_ = false;
  controller_->reverse();
  // Last: selecting a board opens its video over this button's screen.
  fire();
}

void MainBottomBtn::pointerCancel() {
  if (!down_) return;
  down_ = false;
  controller_->reverse();
}

void MainBottomBtn::keyPress() {
  if (down_) return;  // the pointer holds the button
  springBack_ = true;
  controller_->forward();
  fire();
}

void MainBottomBtn::fire() {
  EventManager::eventBus().fire(BottomBarTapEvent{});
  if (pageController_) pageController_->selectIndexBottomBar(index_);
  if (onPressed_) onPressed_();
}

void MainBottomBtn::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage& image = assetImage(shownImage());
  if (image.isNull()) return;
  p->drawImage(QRectF((kWidth - kImageSize) / 2, kImageTop, kImageSize, kImageSize), image);
}

void MainBottomBtn::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  pointerDown();
}

void MainBottomBtn::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  pointerUp();
}

bool MainBottomBtn::sceneEvent(QEvent* event) {
  // Losing the pointer without a release (hidden, grabbed by another item, window lost it)
  // cancels the press; the ungrab after a release finds the button already up.
  if (event->type() == QEvent::UngrabMouse) pointerCancel();
  return QGraphicsObject::sceneEvent(event);
}
