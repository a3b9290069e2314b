/*
 * Shows one row of a lettered stage, in one of two kinds fixed at construction. A row with a
 * triangle gets its picture once and assigns no lane; any other row takes its lane and tab colour
 * from the row index in redraw(). ticked() and chosenInTurn() both lead back there.
 */
#include "app/pages/parts/matchParts/match_user_show_line_for_zimu.h"

#include "app/models/channel_type.h"
#include "app/pages/parts/matchParts/match_index_box.h"
#include "app/pages/parts/matchParts/match_lookup.h"
#include "app/pages/parts/matchParts/match_row_face.h"

MatchUserShowLineForZimu::MatchUserShowLineForZimu(const app::ViewKit& kit, bool showTriangle,
                                                   QString groupName, int lineIndex, int delaySteps,
                                                   int rowIndex, QGraphicsItem* parent)
    : MatchCell(kit, QSizeF(kWidth, kHeight), lineIndex, delaySteps, parent),
      showTriangle_(showTriangle),
      groupName_(std::move(groupName)),
      rowIndex_(rowIndex),
      rowFront_(new MatchRowFace(kit, true)),
      rowBack_(new MatchRowFace(kit, false)) {
  auto* index = new MatchIndexBox(QSizeF(27, 24), indexText(), 14, this);
  index->setPos(0, (kHeight - 24) / 2);
  if (showTriangle_) {
    const QString& triangle = lineIndex % 2 != 0 ? kTriangleOdd : kTriangleEven;
    rowFront_->setTriangle(triangle);
    rowBack_->setTriangle(triangle);
  }
  setUpBox(rowFront_, rowBack_, QSizeF(MatchRowFace::kWidth, MatchRowFace::kHeight), 10,
           Axis::Horizontal, QPointF(30, 0));
  pick();
  redraw();
}

QString MatchUserShowLineForZimu::indexText() const {
  return groupName_ + QString::number(lineIndex() + 1);
}

std::shared_ptr<UserVo> MatchUserShowLineForZimu::choose() const {
  // For group C and line index 8 the search is for ranking 9, which matches the index text "C9".
  const DataModel::UserList* list = MatchLookup::rowList(groupName_);
  return list ? MatchLookup::byRanking(*list, lineIndex() + 1) : nullptr;
}

void MatchUserShowLineForZimu::redraw() {
  // This return also keeps the marker in place: MatchRowFace::setTab() clears the triangle and
  // would bring the tab back.
  if (showTriangle_) return;
  const ChannelType lane = channelTypeForIndex(rowIndex_);
  const QColor colour = channelColor(lane);
  if (shownUser()) assignLane(*shownUser(), lane);
  rowFront_->setTab(colour);
  rowBack_->setTab(colour);
}
