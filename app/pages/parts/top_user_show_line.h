#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <memory>

#include "app/ui/face_picture.h"
#include "app/ui/view_kit.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

class Line3D;
class NetwordImg;
class RowAvatar;
class UserVo;

/// One row of the top board: place `index` + 1 of DataModel::topUserslist() with its place badge
/// and a card (name, avatar, id, ranking time) that turns over about its horizontal axis whenever
/// the top data is announced as updated (UpdateTopUsersDataEvent): 60 ms after the row above it
/// it turns to its blank back in 500 ms, and 600 ms after that start it takes the participant of
/// its place again and turns back. Events during a turn each start their own turn on the same
/// animation, from wherever it is.
class TopUserShowLine : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr int kRowsPerColumn = 9;
  static constexpr double kRowWidth = 510;
  static constexpr double kRowHeight = 45;
  static constexpr double kCardWidth = 500;
  static constexpr double kCardDepth = 10;
  static constexpr engine::Millis kDuration{500};
  static constexpr engine::Millis kStagger{60};
  static constexpr engine::Millis kTurnBack{600};

  TopUserShowLine(const app::ViewKit& kit, int index, QSizeF cellSize,
                  QGraphicsItem* parent = nullptr);
  ~TopUserShowLine() override;

  /// Takes the participant of its place and listens for updates.
  void open();

  int index() const { return index_; }
  const std::shared_ptr<UserVo>& userVo() const { return userVo_; }
  double animationValue() const { return controller_->curvedValue(); }
  bool turning() const { return controller_->isAnimating(); }
  /// The card's turning angle now: (animation value × π) mod 2π.
  double xAngle() const;
  Line3D* card() const { return card_; }
  /// Texts of the front face ("-" where there is no participant).
  QString nicknameText() const;
  QString uidsText() const;
  QString timeText() const { return time_; }
  const RowAvatar& avatarPicture() const { return *avatarPicture_; }

  /// Badge colour and name-box colour of place index `index`.
  static QColor _getUserIndexBgColor(int index);
  static QColor _getColor(int index);

  /// What UpdateTopUsersDataEvent does.
  void onUpdate();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), cellSize_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  class Front;
  class Back;
  void takeParticipant();
  void applyAngle();
  QRectF badgeRect() const;

  int index_;
  QSizeF cellSize_;
  std::shared_ptr<UserVo> userVo_;
  QString time_;
  QFont badgeFont_;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> controller_;
  engine::Handle tick_;
  Front* front_;
  Line3D* card_;
  NetwordImg* avatar_;
  std::unique_ptr<RowAvatar> avatarPicture_;
  FacePicture badge_;
};
