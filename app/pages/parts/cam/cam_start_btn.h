#pragma once

#include <QGraphicsObject>

#include "app/managers/event_manager.h"
#include "engine/core/scope.h"

class CamButtonFace;
class CardScaleFactory;

/// START/STOP. START fires CamControlEvent(start) and marks the race started; the first start
/// since a restart leaves the track and clock to the countdown, a later one (a resume) fires
/// TrackMoveEvent(start) and switches detection on. STOP fires CamControlEvent(stop) and
/// TrackMoveEvent(stop). A restart returns it to "START" and a first start.
class CamStartBtn : public QGraphicsObject {
  Q_OBJECT
 public:
  explicit CamStartBtn(QGraphicsItem* parent = nullptr);

  // Rules.
  void onTap();
  void onCamControl(ControlType type);

  bool running() const { return running_; }
  bool startedOnce() const { return startedOnce_; }
  QString label() const;

  QRectF boundingRect() const override;
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  void redraw();

  engine::Scope scope_;
  CardScaleFactory* wrapper_;
  CamButtonFace* face_;
  bool running_ = false;
  bool startedOnce_ = false;
};
