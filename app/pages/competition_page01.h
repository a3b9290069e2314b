#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <array>
#include <memory>

#include "app/ui/view_kit.h"
#include "engine/core/handle.h"
#include "engine/core/scope.h"

namespace app {
class AppContext;
}  // namespace app

class FittedBackground;
class AllUserShowLine;
class MainPageBottomBar;
class MainPageController;
class PauseWatch;
class TitleCardSwiper;
class VideoChannel;

/// The all-participants board: 27 rows at a time, refreshed every 5 s and paged every 15 s while
/// the boards run by themselves (MyConsts::isOnBoards()); after its last page it hands over to
/// the top board through "/video". The bottom bar, a tap on a row or the application going to
/// the background stop both timers for good.
class CompetitionPage01 : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr int kRows = 27;
  static constexpr engine::Millis kPagePeriod{15000};
  static constexpr engine::Millis kFetchPeriod{5000};
  static constexpr double kPanelHeight = 810;
  static constexpr double kGridHeight = 620;
  static constexpr double kGridLeft = 53;
  static constexpr double kColumnGap = 42;
  static inline const QString kBackground = QStringLiteral("assets/images/bg01.jpg");

  explicit CompetitionPage01(app::AppContext& context, QGraphicsItem* parent = nullptr);
  ~CompetitionPage01() override;

  /// Starts the timers and listeners (the main page opened).
  void open();
  /// Stops everything (the main page closed).
  void close();
  /// Lays the board out on a view of `size` design units.
  void setViewSize(QSizeF size);

  int maxPage() const { return maxPage_; }
  int currentPage() const { return currentPage_; }
  bool pageTimerRunning() const { return pageTimer_.active(); }
  bool fetchTimerRunning() const { return fetchTimer_.active(); }
  /// The 27 rows of the current grid, by cell.
  const std::array<AllUserShowLine*, kRows>& rows() const { return rows_; }
  MainPageBottomBar* bottomBar() const { return bottomBar_; }
  VideoChannel* videoChannel() const { return videoChannel_; }
  /// The grid cell `cell` in board coordinates.
  QRectF cellRect(int cell) const;

  /// One step of the 15 s page timer.
  void onPageTimer();
  /// One tick of the 5 s fetch timer: fetch all participants, redraw when they changed.
  void onFetchTimer();
  /// A tap on the board outside the rows: fetch the participants once more.
  void onBoardTap();
  /// The application went to the background: both timers stop for good.
  void onAppPaused();
  /// Builds all 27 rows afresh (they replay their entrance from the first page).
  void redraw();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), viewSize_); }
  /// The board draws nothing itself: its background and rows are items of their own.
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void stopTimers();
  void fetchAll();
  void placeGrid();
  QSizeF cellSize() const;
  double gridTop() const;

  std::shared_ptr<MainPageController> controller_;
  app::ViewKit kit_;
  engine::Scope scope_;
  engine::Handle pageTimer_, fetchTimer_, bottomBarTap_;
  QSizeF viewSize_{1920, 1080};
  int maxPage_ = 0;
  int currentPage_ = 0;
  FittedBackground* background_;
  TitleCardSwiper* swiper_;
  VideoChannel* videoChannel_;
  MainPageBottomBar* bottomBar_;
  std::array<AllUserShowLine*, kRows> rows_{};
  PauseWatch* pauseWatch_ = nullptr;
  bool opened_ = false;
};
