#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <array>
#include <functional>

namespace app {
class AppContext;
}  // namespace app

class MainBottomBtn;
class QGraphicsScene;

/// The row of four board buttons every board places on its screen (all participants, top
/// ranking, group matches, final top three). All bars show the same selection: they read the
/// one MainPageController.
///
/// The keys 1–4 press the four buttons of the bar on the current screen, unless a dialog is open.
class MainPageBottomBar : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 400;
  static constexpr double kHeight = 105;

  explicit MainPageBottomBar(app::AppContext& context, QGraphicsItem* parent = nullptr);
  ~MainPageBottomBar() override;

  const std::array<MainBottomBtn*, 4>& buttons() const { return buttons_; }
  /// The board's own tap, run after a button press too: the buttons take raw pointer events and
  /// leave the tap to the board beneath.
  void setBoardTap(std::function<void()> fn);
  /// True when key presses reach this bar: it shows on the current screen and no dialog is open.
  bool takesKeys() const;

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  app::AppContext* context_;
  std::array<MainBottomBtn*, 4> buttons_{};
  QPointer<QGraphicsScene> watchedScene_;
};
