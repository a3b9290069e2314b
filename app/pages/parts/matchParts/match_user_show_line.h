#pragma once

#include "app/pages/parts/matchParts/match_cell.h"

class MatchRowFace;

/// A row of a first-stage group: the place number, then a box turning about its horizontal axis
/// with the participant whose ranking is `lineIndex` + 1 in the first-stage list, and the tab of
/// the lane the row's position gives.
class MatchUserShowLine : public MatchCell {
  Q_OBJECT
 public:
  static constexpr double kWidth = 230;
  static constexpr double kHeight = 31;

  MatchUserShowLine(const app::ViewKit& kit, int lineIndex, int rowIndex,
                    QGraphicsItem* parent = nullptr);

  int rowIndex() const { return rowIndex_; }
  QString indexText() const override { return QString::number(lineIndex() + 1); }
  /// Turns at once; 600 ms later takes the participant anew without letting go of the one shown
  /// (a place nobody holds any more keeps its participant) and turns back.
  void onUpdateMatchUsersData() override;
  /// Gives the shown participant the row's lane again (its channel number may have changed).
  void redraw() override;

 protected:
  std::shared_ptr<UserVo> choose() const override;
  void ticked() override { redraw(); }

 private:
  int rowIndex_;
  MatchRowFace* rowFront_;
  MatchRowFace* rowBack_;
};
