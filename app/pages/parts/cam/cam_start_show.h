#pragma once

#include <QGraphicsObject>
#include <QStringList>
#include <memory>

#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

/// The start countdown over the page: "3", "2", "1", "START", one a second, each growing in from
/// 1.3 to 1.0 (ease-out-back over 850 ms) and fading out over the last 30 % of that. After the
/// last picture's animation it fires TrackMoveEvent(start), which starts the clock and the track.
/// Removing it from the screen (destroying it) ends the sequence.
class CamStartShow : public QGraphicsObject {
  Q_OBJECT
 public:
  static inline const QStringList kPictures = {
      QStringLiteral("assets/images/START_3.png"), QStringLiteral("assets/images/START_2.png"),
      QStringLiteral("assets/images/START_1.png"), QStringLiteral("assets/images/START.png")};
  static constexpr engine::Millis kStep{850};
  static constexpr engine::Millis kPause{150};
  static constexpr engine::Millis kSoundGuard{2000};

  /// Covers `size` (the page) and starts the sequence at once.
  CamStartShow(engine::Scheduler& scheduler, QSizeF size, QGraphicsItem* parent = nullptr);

  int step() const { return step_; }
  const QString& picture() const { return kPictures[step_]; }
  double scaleValue() const;
  double opacityValue() const;
  /// Height the current picture is drawn at: 504 for the digits, 324 for "START".
  double pictureHeight() const { return step_ < 3 ? 504 : 324; }
  bool finished() const { return finished_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void show(int step);

  QSizeF size_;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> controller_;
  engine::Handle tick_;
  int step_ = 0;
  bool soundPlaying_ = false;
  bool finished_ = false;
};
