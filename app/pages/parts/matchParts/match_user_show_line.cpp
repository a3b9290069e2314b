/*
 * Shows one row of the first stage: a number box and two faces with the same tab colour. The row
 * index, not the participant, settles the lane. redraw() writes that lane to the shown participant
 * and its colour to both faces, at construction, from ticked() and after an update.
 */
#include "app/pages/parts/matchParts/match_user_show_line.h"

#include "app/models/channel_type.h"
#include "app/models/data_model.h"
#include "app/pages/parts/card_turn.h"
#include "app/pages/parts/matchParts/match_index_box.h"
#include "app/pages/parts/matchParts/match_lookup.h"
#include "app/pages/parts/matchParts/match_row_face.h"

MatchUserShowLine::MatchUserShowLine(const app::ViewKit& kit, int lineIndex, int rowIndex,
                                     QGraphicsItem* parent)
    : MatchCell(kit, QSizeF(kWidth, kHeight), lineIndex, 0, parent),
      rowIndex_(rowIndex),
      rowFront_(new MatchRowFace(kit, true)),
      rowBack_(new MatchRowFace(kit, false)) {
  auto* index = new MatchIndexBox(QSizeF(27, 24), indexText(), 14, this);
  index->setPos(0, (kHeight - 24) / 2);
  setUpBox(rowFront_, rowBack_, QSizeF(MatchRowFace::kWidth, MatchRowFace::kHeight), 10,
           Axis::Horizontal, QPointF(30, 0));
  pick();
  redraw();
}

std::shared_ptr<UserVo> MatchUserShowLine::choose() const {
  return MatchLookup::byRanking(DataModel::finalTopUserslist(), lineIndex() + 1);
}

void MatchUserShowLine::redraw() {
  const ChannelType lane = channelTypeForIndex(rowIndex_);
  const QColor colour = channelColor(lane);
  // With nobody shown only the assignment is skipped; the tabs still get their colour.
  if (shownUser()) assignLane(*shownUser(), lane);
  rowFront_->setTab(colour);
  rowBack_->setTab(colour);
}

void MatchUserShowLine::onUpdateMatchUsersData() {
  turnAwayAndBack(
      scope(), kTurnBackAfter, [this] { turnAway(); },
      [this] {
        // The new participant is picked before the box turns back, and redraw() comes after pick()
        // so that the lane goes to that participant.
        pick();
        turnBack();
        redraw();
      });
}
