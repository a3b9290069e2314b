#pragma once

#include <QGraphicsObject>
#include <QString>

namespace engine {
class Scheduler;
}  // namespace engine

class CamButtonFace;
class CardScaleFactory;
class RaceControl;

/// RESTART or FINISH, by its label exactly as given: a tap is `RaceControl::restart` or
/// `RaceControl::finish`.
class CamBtn : public QGraphicsObject {
  Q_OBJECT
 public:
  static inline const QString kRestart = QStringLiteral("RESTART");
  static inline const QString kFinish = QStringLiteral("FINISH");

  /// `race` must outlive the button.
  CamBtn(engine::Scheduler& scheduler, QString label, RaceControl& race,
         QGraphicsItem* parent = nullptr);

  /// Rule: what a tap does.
  void onTap();
  const QString& label() const { return label_; }

  QRectF boundingRect() const override;
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  QString label_;
  RaceControl& race_;
  CardScaleFactory* wrapper_;
};
