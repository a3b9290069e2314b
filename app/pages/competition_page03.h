#pragma once

#include "app/pages/parts/matchParts/match_bracket.h"
#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class FittedBackground;
class MainPageBottomBar;
class TapArea;
class VideoChannel;

/// The group-match board ("/finalMatch"): the whole knockout tree on one canvas. It fetches the
/// match data every 5 s and makes the cells turn to fresh data after every sixth completed
/// fetch, once 200 ms after it opened and 500 ms after a manual refresh (a tap on the board
/// outside the groups). A tap on a group opens it through "/video03"; the bottom bar stops the
/// refresh for good.
class CompetitionPage03 : public engine::Page {
  Q_OBJECT
 public:
  static constexpr engine::Millis kRefreshPeriod{5000};
  static constexpr engine::Millis kFirstTurn{200};
  static constexpr engine::Millis kManualTurn{500};
  static constexpr int kFetchesPerTurn = 6;
  static inline const QString kBackground = QStringLiteral("assets/images/bg03.jpg");

  explicit CompetitionPage03(app::AppContext& context);
  ~CompetitionPage03() override;

  MatchBracket* bracket() const { return bracket_; }
  /// Completed fetches since the cells were last told to turn.
  int refreshCount() const { return refreshCount_; }
  /// True while the 5 s refresh timer runs.
  bool refreshing() const { return timer_.active(); }

  /// One tick of the refresh timer: fetch, count, and every sixth completed fetch turn the cells.
  void onTimerTick();
  /// A tap on the board outside the groups: fetch, wait 500 ms, turn the cells and redraw.
  void onBoardTap();
  /// The toast for a tap on a group none of whose members is known yet.
  static inline const QString kNoPilotsYet = QStringLiteral("该组还没有选手，请稍后再试");

  /// A tap on a group: opens it through "/video03"; a group block also stops the refresh timer.
  /// A group none of whose members is in its stage's standings yet opens nothing: a toast says
  /// so and the board goes on refreshing.
  void onGroupTap(const MatchBracket::GroupArea& area);
  /// True when at least one member of the group is in its stage's standings.
  static bool hasPilots(const MatchBracket::GroupArea& area);
  /// The bottom bar was used: the refresh timer stops for the rest of the board's life.
  void onBottomBarTap();

 protected:
  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;

 private:
  void fetchDone(bool answered);

  FittedBackground* background_;
  TapArea* boardTap_;
  MatchBracket* bracket_;
  MainPageBottomBar* bottomBar_;
  VideoChannel* videoChannel_;
  engine::Handle timer_;
  int refreshCount_ = 0;
};
