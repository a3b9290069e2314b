/*
 * Runs a paged grid of participants on two repeating timers. The page timer advances the page
 * number and broadcasts it on the event bus, and after the last page it navigates to the next
 * board; the fetch timer requests the participants, and the answer replaces the whole grid. Both
 * timers start in `open()`, which works once, and nothing restarts them after `stopTimers()`.
 * `close()` also closes the scope that owns the timers, the subscription and the pending answers,
 * so a closed board is not opened again.
 */
#include "app/pages/competition_page01.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QWindow>
#include <cmath>

#include "app/controllers/mian_page_controller.h"
#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/parts/all_user_show_line.h"
#include "app/pages/parts/pause_watch.h"
#include "app/pages/parts/title_card_swiper.h"
#include "app/pages/parts/video_channel.h"
#include "app/state/app_context.h"
#include "app/ui/fitted_background.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {
constexpr double kBoard01ChannelTop = 90;
constexpr double kBoard01ChannelRight = 56;
}  // namespace

CompetitionPage01::CompetitionPage01(app::AppContext& context, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      controller_(MainPageController::of(context)),
      kit_(app::ViewKit::of(context)),
      scope_(context.scheduler()),
      background_(new FittedBackground(kBackground, this)),
      swiper_(new TitleCardSwiper(kit_, this)),
      videoChannel_(new VideoChannel(this)),
      bottomBar_(new MainPageBottomBar(context, this)) {
  setAcceptedMouseButtons(Qt::LeftButton);
  bottomBar_->setBoardTap([this] { onBoardTap(); });
  // Rows are recreated later as siblings of the bar and would stack above it at equal depth; the
  // higher value keeps the bar on top.
  bottomBar_->setZValue(1);
  redraw();
  setViewSize(viewSize_);
}

CompetitionPage01::~CompetitionPage01() {
  scope_.close();
}

void CompetitionPage01::open() {
  if (opened_) return;
  opened_ = true;
  engine::logText(QStringLiteral("页面1========初始化"));
  const int count = int(DataModel::allUserslist().size());
  // Rounds up to whole pages: 54 participants give 2, 55 give 3, and an empty list gives 0.
  maxPage_ = (count + kRows - 1) / kRows;
  fetchTimer_ = scope_.every(kFetchPeriod, [this] { onFetchTimer(); });
  engine::logText("DataModel.allUserslist.length====" + QString::number(count) +
                  "===" + QString::number(maxPage_));
  QWindow* window = nullptr;
  if (scene() && !scene()->views().isEmpty())
    window = scene()->views().first()->window()->windowHandle();
  pauseWatch_ = new PauseWatch(
      window, [this] { onAppPaused(); }, this);
  pageTimer_ = scope_.every(kPagePeriod, [this] { onPageTimer(); });
  bottomBarTap_ =
      scope_.adopt(EventManager::eventBus().on<BottomBarTapEvent>([this](const BottomBarTapEvent&) {
        stopTimers();
        currentPage_ = 0;
      }));
  // These rows were built before the board opened; rows built afterwards are opened by `redraw()`.
  for (AllUserShowLine* row : rows_) row->open();
}

void CompetitionPage01::close() {
  engine::logText(QStringLiteral("页面1========销毁"));
  delete pauseWatch_;
  pauseWatch_ = nullptr;
  stopTimers();
  bottomBarTap_.cancel();
  // Closed before the rows are deleted, so that a late fetch answer cannot build a new grid on a
  // closed board.
  scope_.close();
  for (AllUserShowLine* row : rows_) delete row;
  rows_.fill(nullptr);
}

void CompetitionPage01::stopTimers() {
  pageTimer_.cancel();
  fetchTimer_.cancel();
}

void CompetitionPage01::onAppPaused() {
  if (!pageTimer_.active() && !fetchTimer_.active()) return;
  stopTimers();
  engine::logText(QStringLiteral("object 从前台切换到后台"));
}

// With three pages, the first tick shows page 1, the second shows page 2 and fetches the top
// board's data, and the third makes `currentPage_` 3 and hands over. With a single page the first
// tick hands over directly, without the early fetch. Ticks while the boards are not running by
// themselves leave the page number unchanged.
void CompetitionPage01::onPageTimer() {
  if (!MyConsts::isOnBoards()) return;
  const int old = currentPage_;
  currentPage_ = old + 1;
  engine::logLine("currentPage", QString::number(currentPage_));
  if (old < maxPage_ - 1) {
    EventManager::eventBus().fire(AllUsersPageChangeEvent{currentPage_});
    // The top board opens after the last page: fetch its data ahead.
    if (currentPage_ == maxPage_ - 1) DataModel::getCompetitionUserTop(MyConsts::competitionId());
  } else if (currentPage_ == maxPage_) {
    stopTimers();
    if (controller_) controller_->selectIndexBottomBar(1);
    RouterManager::toNamed(QStringLiteral("/video"));
    MyConsts::isToTopPage() = true;
  }
  // With no page at all (an empty list) the board never moves on by itself.
}

void CompetitionPage01::onFetchTimer() {
  fetchAll();
}

void CompetitionPage01::onBoardTap() {
  fetchAll();
}

void CompetitionPage01::fetchAll() {
  DataModel::getCompetitionUserAll(
      MyConsts::competitionId(), [](bool) {},
      // An answer after the board closed finds it gone.
      scope_.guard([this] { redraw(); }));
}

void CompetitionPage01::redraw() {
  // A fresh grid: every row is built anew and starts again from the first page.
  const QSizeF size = cellSize();
  for (int cell = 0; cell < kRows; ++cell) {
    // On the first call the array holds nulls, for which delete does nothing.
    delete rows_[std::size_t(cell)];
    auto* row = new AllUserShowLine(kit_, cell, size, this);
    rows_[std::size_t(cell)] = row;
  }
  placeGrid();
  if (opened_ && !scope_.closed())
    for (AllUserShowLine* row : rows_) row->open();
}

QSizeF CompetitionPage01::cellSize() const {
  const double h = kGridHeight / AllUserShowLine::kRowsPerColumn;
  // The width follows the height, so a row keeps the proportion `kRowWidth` to 65 whatever the
  // number of rows per column.
  return QSizeF(h * AllUserShowLine::kRowWidth / 65, h);
}

// The grid sits at the bottom of a vertically centred panel: in a view 1080 high the panel starts
// at 135 and the grid at 135 + 810 - 620 = 325.
double CompetitionPage01::gridTop() const {
  const double panelTop = (viewSize_.height() - kPanelHeight) / 2;
  return panelTop + kPanelHeight - kGridHeight;
}

QRectF CompetitionPage01::cellRect(int cell) const {
  const QSizeF size = cellSize();
  // Cells fill a column from top to bottom before the next one starts, so cell `kRowsPerColumn` is
  // the top of the second column.
  const int column = cell / AllUserShowLine::kRowsPerColumn;
  const int line = cell % AllUserShowLine::kRowsPerColumn;
  return QRectF(
      QPointF(kGridLeft + column * (size.width() + kColumnGap), gridTop() + line * size.height()),
      size);
}

void CompetitionPage01::placeGrid() {
  // Rows are null after `close()`, and a layout may still come then.
  for (int cell = 0; cell < kRows; ++cell)
    if (rows_[std::size_t(cell)]) rows_[std::size_t(cell)]->setPos(cellRect(cell).topLeft());
}

void CompetitionPage01::setViewSize(QSizeF size) {
  // Qt needs this call before the bounding rectangle changes, and that rectangle is computed from
  // `viewSize_`. The grid is placed after the assignment because `gridTop()` reads it too.
  prepareGeometryChange();
  viewSize_ = size;
  swiper_->setPos(0, 0);
  bottomBar_->setPos(size.width() - MainPageBottomBar::kWidth,
                     size.height() - MainPageBottomBar::kHeight);
  const double panelTop = (size.height() - kPanelHeight) / 2;
  videoChannel_->setPos(size.width() - kBoard01ChannelRight - videoChannel_->width(),
                        panelTop + kBoard01ChannelTop);
  placeGrid();
  background_->setViewSize(size);
  const QRectF picture = background_->pictureRect();
  if (!picture.isEmpty())
    engine::logLine("background",
                    QStringLiteral("0,0 %1x%2").arg(picture.width()).arg(picture.height()));
}

void CompetitionPage01::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Accepting the press makes this item the mouse grabber; otherwise the release would not be
  // delivered here.
  event->accept();
}

void CompetitionPage01::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  // The grabber also receives releases outside its area, so dragging off the board before letting
  // go does not count as a tap.
  if (boundingRect().contains(event->pos())) onBoardTap();
}
