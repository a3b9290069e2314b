#pragma once

#include <QGraphicsObject>

#include "app/managers/event_manager.h"
#include "engine/core/scope.h"

class CardScaleFactory;

/// The lap target: a figure from 1 to 9 (3 at first) over the stretched time frame, 100 × 98.
/// A tap steps it 3, 4, …, 9, 1, 2 and writes it to MyConsts::lapCount(); a start locks it (a tap
/// then only shows a toast) and a restart unlocks it.
class CamNumber : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 100;
  static constexpr double kHeight = 98;
  static inline const QString kLockedToast = QStringLiteral("比赛已开始，暂时不支持调整圈数");

  explicit CamNumber(engine::Scheduler& scheduler, QGraphicsItem* parent = nullptr);

  // Rules.
  void onTap();
  void onCamControl(ControlType type);

  int value() const { return value_; }
  bool locked() const { return locked_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  class Face;
  engine::Scope scope_;
  CardScaleFactory* wrapper_;
  int value_ = 3;
  bool locked_ = false;
};
