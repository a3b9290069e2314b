#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QList>
#include <memory>

#include "app/ui/view_kit.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

class NetwordImg;
class RowAvatar;
class UserVo;

/// One row of the all-participants board. The row sits in grid cell `cell` (0–26) and shows the
/// participant at position page × 27 + cell of DataModel::allUserslist(): rank badge, avatar,
/// name, id and two times, with a tab in the lane colour of the cell (cell mod 3). It fades in
/// (growing from 80 %) when it opens, and on each page change fades out and back in with the
/// participant of the new page, 60 ms after the row above it. Past the end of the list it stays
/// hidden. A tap opens the participant's group of three through "/video03".
class AllUserShowLine : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr int kRowsPerPage = 27;
  static constexpr int kRowsPerColumn = 9;
  static constexpr double kRowWidth = 550;
  static constexpr double kRowHeight = 45;
  static constexpr engine::Millis kDuration{500};
  static constexpr engine::Millis kStagger{60};
  static constexpr engine::Millis kTurnAway{800};

  /// A row for grid cell `cell`, filling a cell of `cellSize` design units. Call open() once it
  /// is placed.
  AllUserShowLine(const app::ViewKit& kit, int cell, QSizeF cellSize,
                  QGraphicsItem* parent = nullptr);
  ~AllUserShowLine() override;

  /// Takes the participant of its cell on the first page, starts the entrance and listens to
  /// page changes.
  void open();

  int cell() const { return cell_; }
  /// Index in DataModel::allUserslist() of the participant shown (or last shown).
  int position() const { return position_; }
  const std::shared_ptr<UserVo>& userVo() const { return userVo_; }
  /// The row's animation value (0 hidden, 1 shown).
  double animationValue() const { return controller_->curvedValue(); }
  /// The row shows a participant and takes taps.
  bool showsParticipant() const;
  /// Texts drawn: the badge number, name, id and both times ("-" for a time of 0).
  QString badgeText() const;
  QString nicknameText() const { return nickname_; }
  QString uidsText() const { return uids_; }
  QString score1Text() const { return score1_; }
  QString score2Text() const { return score2_; }
  QColor laneColor() const { return laneColor_; }
  NetwordImg* avatar() const { return avatar_; }
  const RowAvatar& avatarPicture() const { return *avatarPicture_; }

  /// The lane colour of the row's cell; also gives the shown participant that lane (colour and
  /// current channel number).
  QColor _getColor();
  /// Positions of the group of three that holds `position`: [3g, 3g + 1, 3g + 2], g = position ÷ 3.
  static QList<int> getGroupIndices(int position);
  /// What AllUsersPageChangeEvent does: turn away, then take the participant of page `page`.
  void onPageChange(int page);
  /// What a tap does.
  void onTap();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), cellSize_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  class Content;
  void takeParticipant(int position);
  void applyAnimation();

  int cell_;
  QSizeF cellSize_;
  int position_;
  std::shared_ptr<UserVo> userVo_;
  bool hidden_ = false;  // the page turned past the end of the list
  QString nickname_, uids_, score1_, score2_;
  QColor laneColor_;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> controller_;
  engine::Handle tick_;
  Content* content_;
  NetwordImg* avatar_;
  std::unique_ptr<RowAvatar> avatarPicture_;
};
