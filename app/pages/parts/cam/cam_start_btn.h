#pragma once

#include <QGraphicsObject>

namespace engine {
class Scheduler;
}  // namespace engine

class CamButtonFace;
class CardScaleFactory;
class RaceControl;

/// START/STOP: a tap is `RaceControl::startOrStop`; it reads "STOP" while the race runs, "START"
/// otherwise (see RaceControl for what each does).
class CamStartBtn : public QGraphicsObject {
  Q_OBJECT
 public:
  /// `race` must outlive the button.
  CamStartBtn(engine::Scheduler& scheduler, RaceControl& race, QGraphicsItem* parent = nullptr);
  ~CamStartBtn() override;

  // Rules.
  void onTap();

  bool running() const;
  bool startedOnce() const;
  QString label() const;

  QRectF boundingRect() const override;
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  void redraw();

  RaceControl& race_;
  CardScaleFactory* wrapper_;
  CamButtonFace* face_;
};
