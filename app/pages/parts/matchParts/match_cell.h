#pragma once

#include <QGraphicsObject>
#include <memory>

#include "app/ui/view_kit.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

class Line3D;
class MatchFace;
class UserVo;

/// What the cells of the group-match board share: the participant a cell shows, its turning box
/// with an informative front face and an empty back face, the 500 ms turn controller (ease-out
/// cubic forward, flipped ease-out cubic in reverse) and the turn on UpdateMatchUsersDataEvent:
/// wait `delaySteps` × 100 ms, turn away while taking the participant anew, turn back 600 ms later.
///
/// A cell keeps its own scope: closing it (with its board) cancels its subscription and every
/// pending step of a turn and releases its controller, so late steps do nothing.
class MatchCell : public QGraphicsObject {
  Q_OBJECT
 public:
  enum class Axis { Horizontal, Vertical };
  static constexpr engine::Millis kTurnDuration{500};
  static constexpr engine::Millis kTurnBackAfter{600};
  static constexpr engine::Millis kDelayStep{100};

  ~MatchCell() override;

  int lineIndex() const { return lineIndex_; }
  int delaySteps() const { return delaySteps_; }
  /// The participant shown on the front face; null when nobody is shown.
  const std::shared_ptr<UserVo>& shownUser() const { return shownUser_; }
  /// The turn's animation value: 0 front to the viewer, 1 back to the viewer.
  double turnValue() const;
  Line3D* box() const { return box_; }
  MatchFace* frontFace() const { return front_; }
  MatchFace* backFace() const { return back_; }
  /// The text of the cell's index box ("C9", "SS3", or the bare place number).
  virtual QString indexText() const = 0;

  /// One turn, as on UpdateMatchUsersDataEvent.
  virtual void onUpdateMatchUsersData();
  /// Draws again what depends on shared values (a row's lane).
  virtual void redraw() {}
  /// Cancels the subscription and pending steps and releases the controller. Idempotent.
  void close();
  bool closed() const { return controller_ == nullptr; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  MatchCell(const app::ViewKit& kit, QSizeF size, int lineIndex, int delaySteps,
            QGraphicsItem* parent);
  /// What the cell's faces are built with.
  const app::ViewKit& kit() const { return kit_; }

  /// Builds the turning box of `boxSize` × `depth` from the two faces at `pos`, turning about
  /// `axis`, and subscribes to UpdateMatchUsersDataEvent.
  void setUpBox(MatchFace* front, MatchFace* back, QSizeF boxSize, double depth, Axis axis,
                QPointF pos);
  /// The participant who holds the cell's place in the current lists; null when nobody does.
  virtual std::shared_ptr<UserVo> choose() const = 0;
  /// A participant found by choose() becomes the shown one; when none is found the shown one
  /// stays. Returns whether one was found.
  bool pick();
  /// Shows `user` (null: nobody) on the front face.
  void setShownUser(std::shared_ptr<UserVo> user);
  /// After each tick of the turn.
  virtual void ticked() {}
  /// After the participant was taken anew in a turn.
  virtual void chosenInTurn() {}
  engine::Scope& scope() { return scope_; }
  engine::AnimationController* controller() const { return controller_.get(); }
  /// Runs the controller forward or in reverse, if the cell is still open.
  void turnAway();
  void turnBack();

 private:
  void onTick();

  app::ViewKit kit_;
  QSizeF size_;
  int lineIndex_;
  int delaySteps_;
  Axis axis_ = Axis::Horizontal;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> controller_;
  std::shared_ptr<UserVo> shownUser_;
  Line3D* box_ = nullptr;
  MatchFace* front_ = nullptr;
  MatchFace* back_ = nullptr;
};
