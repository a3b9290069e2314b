/*
 * Drives the turn of one match cell. On an update event it waits, starts the controller, swaps the
 * participant and later runs the controller back; each tick sets the box angle from the curved
 * value. The subscription, the tick listener and the pending steps hang on scope_, so closing that
 * ends them together.
 */
#include "app/pages/parts/matchParts/match_cell.h"

#include <cmath>

#include "app/managers/event_manager.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/card_turn.h"
#include "app/pages/parts/line_3d.h"
#include "app/pages/parts/matchParts/match_face.h"

MatchCell::MatchCell(const app::ViewKit& kit, QSizeF size, int lineIndex, int delaySteps,
                     QGraphicsItem* parent)
    : QGraphicsObject(parent),
      kit_(kit),
      size_(size),
      lineIndex_(lineIndex),
      delaySteps_(delaySteps),
      scope_(kit.scheduler),
      controller_(
          std::make_unique<engine::AnimationController>(scope_.scheduler(), kTurnDuration)) {
  setFlag(ItemHasNoContents);  // its box and index box draw
  controller_->setCurve(engine::curves::easeOutCubic());
  controller_->setReverseCurve(engine::curves::easeOutCubic().flipped());
  scope_.adopt(controller_->addListener([this] { onTick(); }));
}

MatchCell::~MatchCell() {
  close();
}

void MatchCell::close() {
  // The scope goes first, so no listener or pending step is left to meet the controller that the
  // next line destroys.
  scope_.close();
  controller_.reset();
}

double MatchCell::turnValue() const {
  return controller_ ? controller_->curvedValue() : 0;
}

void MatchCell::setUpBox(MatchFace* front, MatchFace* back, QSizeF boxSize, double depth, Axis axis,
                         QPointF pos) {
  front_ = front;
  back_ = back;
  axis_ = axis;
  box_ = new Line3D(boxSize.width(), boxSize.height(), depth, 0, 0, front, back, this);
  box_->setPos(pos);
  scope_.adopt(EventManager::eventBus().on<UpdateMatchUsersDataEvent>(
      [this](const UpdateMatchUsersDataEvent&) { onUpdateMatchUsersData(); }));
}

bool MatchCell::pick() {
  auto found = choose();
  if (!found) return false;
  setShownUser(std::move(found));
  return true;
}

void MatchCell::setShownUser(std::shared_ptr<UserVo> user) {
  shownUser_ = std::move(user);
  if (front_) front_->setUser(shownUser_);
}

void MatchCell::turnAway() {
  if (controller_) controller_->forward();
}

void MatchCell::turnBack() {
  if (controller_) controller_->reverse();
}

void MatchCell::onUpdateMatchUsersData() {
  staggeredTurn(
      scope_, kDelayStep * delaySteps_, kTurnBackAfter,
      [this] {
        turnAway();
        // pick() keeps the old participant when it finds none, so the cell is emptied first: a
        // place without a holder then shows nobody.
        setShownUser(nullptr);
        pick();
        chosenInTurn();
      },
      [this] { turnBack(); });
}

void MatchCell::onTick() {
  if (!box_) return;
  // Value 0.5 gives a quarter turn, with the box edge-on, and 1 gives pi, the back face.
  const double angle = turnValue() * M_PI;
  if (axis_ == Axis::Horizontal)
    box_->setAngles(angle, 0);
  else
    box_->setAngles(0, angle);
  ticked();
}
