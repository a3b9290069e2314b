#pragma once

#include <QGraphicsObject>
#include <QString>

class CamButtonFace;
class CardScaleFactory;

/// RESTART or FINISH, by its label exactly as given. RESTART ends the race: the race is no longer
/// started, CamControlEvent(restart) then TrackMoveEvent(restart). FINISH leaves the page for
/// "/video03" back to the boards, refused with a toast while a race is started.
class CamBtn : public QGraphicsObject {
  Q_OBJECT
 public:
  static inline const QString kRestart = QStringLiteral("RESTART");
  static inline const QString kFinish = QStringLiteral("FINISH");
  static inline const QString kFinishRefused =
      QStringLiteral("请点击重置按钮，结束比赛后再退出页面");

  explicit CamBtn(QString label, QGraphicsItem* parent = nullptr);

  /// Rule: what a tap does.
  void onTap();
  const QString& label() const { return label_; }

  QRectF boundingRect() const override;
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  QString label_;
  CardScaleFactory* wrapper_;
};
