#pragma once

#include <QGraphicsObject>
#include <QString>
#include <functional>
#include <memory>

#include "engine/animation/animation_controller.h"
#include "engine/core/handle.h"

namespace app {
class AppContext;
}  // namespace app

class MainPageController;

/// One button of the bottom bar: a picture for one board (picture B while that board is
/// selected, A otherwise) that shrinks to 0.9 while pressed and springs back on release. Pointer
/// events are handled raw: a press shrinks it, any release after it fires BottomBarTapEvent and
/// selects the button's board, a cancelled pointer only restores it.
class MainBottomBtn : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 60 * 1.7;
  static constexpr double kHeight = 110;
  static constexpr double kImageSize = 70;
  static constexpr double kImageTop = 20;
  static constexpr double kPressedScale = 0.9;
  static constexpr engine::Millis kPressDuration{100};
  static constexpr engine::Millis kReleaseDuration{300};

  MainBottomBtn(app::AppContext& context, QString imageA, QString imageB, int index,
                QGraphicsItem* parent = nullptr);
  ~MainBottomBtn() override;

  int index() const { return index_; }
  /// The button's board is the selected one (read from the one MainPageController).
  bool selected() const;
  /// The picture shown now.
  const QString& shownImage() const { return selected() ? imageB_ : imageA_; }
  /// The scale the button is drawn at now (1.0 at rest, 0.9 fully pressed).
  double scaleValue() const;
  const engine::AnimationController& scaleAnimationController() const { return *controller_; }

  /// Runs after each press, once the board was selected (the bar passes it on to the board).
  void setOnPressed(std::function<void()> fn) { onPressed_ = std::move(fn); }

  /// Pointer rules.
  void pointerDown();
  void pointerUp();
  void pointerCancel();
  /// A press from the keyboard: the same event and selection as a pointer press, at once, with
  /// the button shrinking and springing back.
  void keyPress();

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  bool sceneEvent(QEvent* event) override;

 private:
  void fire();
  void applyScale();

  QString imageA_, imageB_;
  int index_;
  std::shared_ptr<MainPageController> pageController_;
  std::unique_ptr<engine::AnimationController> controller_;
  engine::Handle tick_, status_, selection_;
  std::function<void()> onPressed_;
  bool down_ = false;
  bool springBack_ = false;  // a key press: reverse once fully pressed
};
