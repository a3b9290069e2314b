/*
 * Lays out ranking rows in columns, paints medals beside the first places and refreshes the board
 * for a limited number of ticks. Fetched data is not handed to the rows here: an answer leads,
 * after a delay, to an UpdateTopUsersDataEvent on the shared event bus, and a tap fires the same
 * event at once. tickCount_ decides whether a tick fetches again or leaves the page. Rows and
 * medals both hang from panelTop(), so they move together when the view height changes.
 */
#include "app/pages/competition_page02.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "app/controllers/mian_page_controller.h"
#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/parts/title_card_swiper.h"
#include "app/pages/parts/top_user_show_line.h"
#include "app/state/app_context.h"
#include "app/ui/asset_image.h"
#include "app/ui/fitted_background.h"
#include "app/ui/view_kit.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {
const char* const kBoard02Medals[3] = {"assets/images/top1_icon.png", "assets/images/top2_icon.png",
                                       "assets/images/top3_icon.png"};
constexpr double kBoard02MedalFirstGap = 18;
constexpr double kBoard02MedalGap = 35;
}  // namespace

CompetitionPage02::CompetitionPage02(app::AppContext& context)
    : Page(context.scheduler()),
      controller_(MainPageController::of(context)),
      background_(new FittedBackground(kBackground, this)),
      swiper_(new TitleCardSwiper(app::ViewKit::of(context), this)),
      bottomBar_(new MainPageBottomBar(context, this)) {
  setAcceptedMouseButtons(Qt::LeftButton);
  bottomBar_->setBoardTap([this] { onBoardTap(); });
  // Siblings of equal z stack in creation order, so without this the rows created below would lie
  // over the bar.
  bottomBar_->setZValue(1);
  for (int i = 0; i < kRows; ++i)
    rows_[std::size_t(i)] = new TopUserShowLine(app::ViewKit::of(context), i, cellSize(), this);
}

CompetitionPage02::~CompetitionPage02() = default;

QSizeF CompetitionPage02::cellSize() const {
  const double h = kPanelHeight / TopUserShowLine::kRowsPerColumn;
  // A cell keeps a width to height ratio of 550 to 65; a height of 65 would give a width of 550.
  return QSizeF(h * 550 / 65, h);
}

double CompetitionPage02::panelTop() const {
  // Centres the panel, then lowers it by kPanelDrop: a view 1080 high gives (1080 - 620) / 2 + 90
  // = 320.
  return (viewSize().height() - kPanelHeight) / 2 + kPanelDrop;
}

QRectF CompetitionPage02::cellRect(int index) const {
  const QSizeF size = cellSize();
  // Places run down a column before moving right, so index kRowsPerColumn is the top cell of the
  // second column.
  const int column = index / TopUserShowLine::kRowsPerColumn;
  const int line = index % TopUserShowLine::kRowsPerColumn;
  return QRectF(
      QPointF(kGridLeft + column * (size.width() + kColumnGap), panelTop() + line * size.height()),
      size);
}

QRectF CompetitionPage02::medalRect(int place) const {
  const QImage& medal = assetImage(kBoard02Medals[place]);
  // The height follows the picture's proportions: 84 by 100 pixels becomes 42 by 50. A picture
  // that failed to load counts as square, which keeps the rectangle usable.
  const double height =
      medal.isNull() ? kMedalWidth : kMedalWidth * medal.height() / std::max(1, medal.width());
  // With a height of 50, place 1 starts 18 + (50 + 35) = 103 below the panel's top. The step uses
  // this picture's own height, so spacing is even when the three pictures share one shape.
  const double top = panelTop() + kBoard02MedalFirstGap + place * (height + kBoard02MedalGap);
  return QRectF(kMedalLeft, top, kMedalWidth, height);
}

void CompetitionPage02::onLayout(QSizeF viewSize) {
  bottomBar_->setPos(viewSize.width() - MainPageBottomBar::kWidth,
                     viewSize.height() - MainPageBottomBar::kHeight);
  // cellRect() reads the page's stored viewSize() through panelTop(), not this parameter, so the
  // stored size must already be the new one here.
  for (int i = 0; i < kRows; ++i) rows_[std::size_t(i)]->setPos(cellRect(i).topLeft());
  background_->setViewSize(viewSize);
  const QRectF picture = background_->pictureRect();
  if (!picture.isEmpty())
    engine::logLine("background",
                    QStringLiteral("0,0 %1x%2").arg(picture.width()).arg(picture.height()));
}

void CompetitionPage02::onOpen() {
  for (TopUserShowLine* row : rows_) row->open();
  timer_ = scope().every(kPeriod, [this] { onTick(); });
  updateData();
  // Cancelling the timer ends further ticks, but an answer still on its way can turn the rows once
  // more.
  bottomBarTap_ = scope().adopt(EventManager::eventBus().on<BottomBarTapEvent>(
      [this](const BottomBarTapEvent&) { timer_.cancel(); }));
}

void CompetitionPage02::onClose() {
  timer_.cancel();
  bottomBarTap_.cancel();
}

void CompetitionPage02::updateData() {
  // An answer after the board closed finds it gone.
  DataModel::getCompetitionUserTop(MyConsts::competitionId(), scope().guard([this] {
    scope().after(kEventDelay, [] { EventManager::eventBus().fire(UpdateTopUsersDataEvent{}); });
  }));
}

void CompetitionPage02::onTick() {
  ++tickCount_;
  // Ticks 1 and 2 fetch; tick 3 reaches kHandBackTick and leaves the page instead.
  if (tickCount_ < kHandBackTick) {
    updateData();
    return;
  }
  timer_.cancel();
  RouterManager::toNamed(QStringLiteral("/video"));
  if (controller_) controller_->selectIndexBottomBar(0);
  MyConsts::isToTopPage() = false;
}

void CompetitionPage02::onBoardTap() {
  EventManager::eventBus().fire(UpdateTopUsersDataEvent{});
}

void CompetitionPage02::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  // The background is an item stacked behind the board; the medals go over it.
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  for (int place = 0; place < 3; ++place) {
    const QImage& medal = assetImage(kBoard02Medals[place]);
    if (!medal.isNull()) p->drawImage(medalRect(place), medal);
  }
}

void CompetitionPage02::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // Qt sends the release to the item that accepted the press, so without this no tap would be
  // seen.
  event->accept();
}

void CompetitionPage02::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  // The release also arrives when the pointer was dragged away, so the position check drops a
  // press that ends outside the board.
  if (boundingRect().contains(event->pos())) onBoardTap();
}
