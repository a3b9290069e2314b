/*
 * Runs the knockout board: it polls match data, tells the cells when to turn and opens a tapped
 * group. Timer fetches report to fetchDone(), which counts successes in refreshCount_ and fires
 * UpdateMatchUsersDataEvent when enough have arrived. A board tap takes a separate path with its
 * own fetch and delay, leaving that count alone. Group taps and the bottom bar can cancel the
 * timer, which is started again only by onOpen().
 */
#include "app/pages/competition_page03.h"

#include "app/state/app_context.h"

#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/pages/parts/video_channel.h"
#include "app/ui/fitted_background.h"
#include "app/ui/tap_area.h"
#include "app/ui/view_kit.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {

// Packs the member numbers as a QVariantList so that they can travel as one route argument.
QVariantList page03VariantList(const std::vector<int>& numbers) {
  QVariantList list;
  for (int n : numbers) list.append(n);
  return list;
}

// Gives the log text for a member list: 3 and 7 become "[3, 7]", and an empty list becomes "[]".
QString page03Describe(const std::vector<int>& numbers) {
  QStringList parts;
  for (int n : numbers) parts << QString::number(n);
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

CompetitionPage03::CompetitionPage03(app::AppContext& context) : Page(context.scheduler()) {
  background_ = new FittedBackground(kBackground, this);

  // Created after the background and before the bracket, this area lies under the groups, so it
  // gets the taps they leave.
  boardTap_ = new TapArea(
      QSizeF(1920, 1080), [this] { onBoardTap(); }, this);
  // The flag skips painting for this item; it can still receive mouse events.
  boardTap_->setFlag(ItemHasNoContents);

  bracket_ = new MatchBracket(
      app::ViewKit::of(context), [this](const MatchBracket::GroupArea& area) { onGroupTap(area); },
      this);
  videoChannel_ = new VideoChannel(bracket_);
  // The position is in the bracket's coordinates, since the bracket is the parent; the selector
  // moves with it.
  videoChannel_->setPos(790, 10);

  bottomBar_ = new MainPageBottomBar(context, this);
  // A press on the bar is also a tap on the board beneath it.
  bottomBar_->setBoardTap([this] { onBoardTap(); });
}

CompetitionPage03::~CompetitionPage03() = default;

void CompetitionPage03::onOpen() {
  timer_ = scope().every(kRefreshPeriod, [this] { onTimerTick(); });
  // This turn does not wait for a fetch: the first timer tick comes only after kRefreshPeriod.
  scope().after(kFirstTurn, [] { EventManager::eventBus().fire(UpdateMatchUsersDataEvent{}); });
  scope().adopt(EventManager::eventBus().on<BottomBarTapEvent>(
      [this](const BottomBarTapEvent&) { onBottomBarTap(); }));
}

void CompetitionPage03::onClose() {
  timer_.cancel();
  bracket_->closeCells();
}

void CompetitionPage03::onLayout(QSizeF viewSize) {
  // The bar lies at the bottom right corner of the background picture (fitted to the width).
  background_->setViewSize(viewSize);
  // Read after setViewSize(), because the fitted picture's bottom edge depends on the view size.
  const double bgHeight = background_->pictureRect().bottom();
  bottomBar_->setPos(viewSize.width() - MainPageBottomBar::kWidth,
                     bgHeight - MainPageBottomBar::kHeight);
}

void CompetitionPage03::onTimerTick() {
  DataModel::fetchMatchAnswered(MyConsts::competitionId(),
                                scope().guard([this](bool answered) { fetchDone(answered); }));
}

void CompetitionPage03::fetchDone(bool answered) {
  // A failed fetch brought nothing new: it ends its tick without counting toward the flip.
  if (!answered) return;
  ++refreshCount_;
  // Six successes in a row turn the cells after 30 s; one failure among them moves the turn to the
  // seventh tick, at 35 s.
  if (refreshCount_ < kFetchesPerTurn) return;
  refreshCount_ = 0;
  EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
}

void CompetitionPage03::onBoardTap() {
  // The guard covers the answer and the scoped delay covers the wait, so both steps are tied to
  // the page's scope. A stopped refresh timer stays stopped, yet this manual refresh still works.
  DataModel::getCompetitionGetMatch(MyConsts::competitionId(), scope().guard([this] {
    scope().after(kManualTurn, [this] {
      EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
      bracket_->redraw();
    });
  }));
}

void CompetitionPage03::onGroupTap(const MatchBracket::GroupArea& area) {
  engine::logLine("finalMatch group",
                  QStringLiteral("%1 %2").arg(area.code).arg(page03Describe(area.members)));
  // This test comes before the timer is touched, so an undecided group leaves both the timer and
  // the count as they were.
  if (!area.members.empty() && !hasPilots(area)) {
    // Not decided yet (the final early in the day): the board stays, refreshing, until it is.
    MyConsts::showOkToast(kNoPilotsYet);
    return;
  }
  if (area.stopsTimer) {
    timer_.cancel();
    refreshCount_ = 0;
  }
  if (area.members.empty()) return;  // a table without the group opens nothing
  // This shared flag is cleared before navigation, so it already reads false while the route is
  // being opened.
  MyConsts::isOnBoards() = false;
  RouterManager::toNamed(QStringLiteral("/video03"),
                         {area.code, QVariant(page03VariantList(area.members))});
}

// Members are matched by ranking within the standings for the group's code. One match is enough:
// members 5 and 12 pass when only 12 is listed. A missing list gives false, and null entries are
// skipped.
bool CompetitionPage03::hasPilots(const MatchBracket::GroupArea& area) {
  const DataModel::UserList* list = DataModel::listForGroupCode(area.code);
  if (!list) return false;
  for (int member : area.members)
    for (const auto& user : *list)
      if (user && user->ranking == member) return true;
  return false;
}

void CompetitionPage03::onBottomBarTap() {
  timer_.cancel();
  // Drops a partial count, so successes gathered before the stop cannot count toward a later turn.
  refreshCount_ = 0;
}
