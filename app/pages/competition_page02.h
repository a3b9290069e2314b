#pragma once

#include <array>
#include <memory>

#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class FittedBackground;
class MainPageBottomBar;
class MainPageController;
class TitleCardSwiper;
class TopUserShowLine;

/// The screen of "/topPage": the first 27 places of the top ranking, with medals beside the first
/// three. It asks for fresh data at 0, 5 and 10 s (the rows turn over to it 500 ms after each
/// answer) and at 15 s hands back to the all-participants board through "/video". A bottom-bar
/// press stops it where it is.
class CompetitionPage02 : public engine::Page {
  Q_OBJECT
 public:
  static constexpr int kRows = 27;
  static constexpr engine::Millis kPeriod{5000};
  static constexpr engine::Millis kEventDelay{500};
  static constexpr int kHandBackTick = 3;
  static constexpr double kPanelHeight = 620;
  static constexpr double kPanelDrop = 90;
  static constexpr double kGridLeft = 120;
  static constexpr double kColumnGap = 30;
  static constexpr double kMedalLeft = 50;
  static constexpr double kMedalWidth = 42;
  static inline const QString kBackground = QStringLiteral("assets/images/bg02.jpg");

  explicit CompetitionPage02(app::AppContext& context);
  ~CompetitionPage02() override;

  int tickCount() const { return tickCount_; }
  bool timerRunning() const { return timer_.active(); }
  const std::array<TopUserShowLine*, kRows>& rows() const { return rows_; }
  MainPageBottomBar* bottomBar() const { return bottomBar_; }
  QRectF cellRect(int index) const;
  /// Where the medal of place `place` (0–2) is drawn.
  QRectF medalRect(int place) const;

  /// Fetches the top ranking, then 500 ms later tells the rows to turn to it.
  void updateData();
  /// One tick of the 5 s timer.
  void onTick();
  /// A tap anywhere on the board: the rows turn over and read the list again (no fetch).
  void onBoardTap();

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  QSizeF cellSize() const;
  double panelTop() const;

  std::shared_ptr<MainPageController> controller_;
  int tickCount_ = 0;
  engine::Handle timer_, bottomBarTap_;
  FittedBackground* background_;
  TitleCardSwiper* swiper_;
  MainPageBottomBar* bottomBar_;
  std::array<TopUserShowLine*, kRows> rows_{};
};
