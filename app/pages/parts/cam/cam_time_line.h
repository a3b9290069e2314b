#pragma once

#include <QGraphicsObject>
#include <memory>

#include "app/managers/event_manager.h"
#include "app/pages/parts/cam/race_clock.h"
#include "engine/core/scope.h"

/// The race clock: "mm:ss:mmm" over the time frame, ticking every 33 ms while the race runs.
/// The countdown's TrackMoveEvent(start) starts it; a CamControlEvent(start) resumes it only
/// after a stop (a timer exists); stop pauses, restart resets, finish is ignored.
class CamTimeLine : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr engine::Millis kTick{33};
  static constexpr double kWidth = 369;
  static constexpr double kHeight = 98;

  /// `clock` is the race's clock, shared with the race record.
  CamTimeLine(engine::Scheduler& scheduler, std::shared_ptr<RaceClock> clock,
              QGraphicsItem* parent = nullptr);

  // Rules.
  void onTrackMove(ControlType type);
  void onCamControl(ControlType type);
  void start();
  void pause();
  void reset();
  void tick();

  const QString& text() const { return text_; }
  bool running() const { return clock_->running(); }
  /// True from a start until a reset: a later CamControlEvent(start) resumes.
  bool hasTimer() const { return hasTimer_; }
  /// Redraws caused by a changed text (a tick with the same text causes none).
  int textChanges() const { return textChanges_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  std::shared_ptr<RaceClock> clock_;
  engine::Scope scope_;
  engine::Handle timer_;
  bool hasTimer_ = false;
  QString text_ = QStringLiteral("00:00:000");
  int textChanges_ = 0;
};
