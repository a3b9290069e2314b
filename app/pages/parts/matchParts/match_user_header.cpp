/*
 * Builds an upright card from two faces, one with texts and one without, and an index box below
 * them. The participant is the one whose ranking matches the card's place. The slot index settles
 * both the bar's colour and the lane, through laneForSlot().
 */
#include "app/pages/parts/matchParts/match_user_header.h"

#include "app/pages/parts/matchParts/match_header_face.h"
#include "app/pages/parts/matchParts/match_index_box.h"
#include "app/pages/parts/matchParts/match_lookup.h"

MatchUserHeader::MatchUserHeader(const app::ViewKit& kit, QString groupName, int lineIndex,
                                 int delaySteps, int slotIndex, QGraphicsItem* parent)
    : MatchCell(kit, QSizeF(kWidth, kHeight), lineIndex, delaySteps, parent),
      groupName_(std::move(groupName)),
      slotIndex_(slotIndex) {
  const QColor bar = channelColor(laneForSlot(slotIndex_));
  setUpBox(new MatchHeaderFace(kit, true, bar), new MatchHeaderFace(kit, false, bar),
           QSizeF(MatchHeaderFace::kWidth, MatchHeaderFace::kHeight), 10, Axis::Vertical,
           QPointF(0, 0));
  const double indexWidth = groupName_ == QLatin1String("S") ? 26 : 32;
  auto* index = new MatchIndexBox(QSizeF(indexWidth, 18), indexText(), 12, this);
  index->setPos((kWidth - indexWidth) / 2, MatchHeaderFace::kHeight + 2);
  // pick() comes first because giveLane() works on shownUser() and does nothing while that is
  // null.
  pick();
  giveLane();
}

ChannelType MatchUserHeader::laneForSlot(int slotIndex) {
  // Testing against 0 and not 1 also covers negative odd slots, as -1 % 2 is -1 in C++.
  return slotIndex % 2 != 0 ? ChannelType::yellowChannel : ChannelType::blueChannel;
}

QString MatchUserHeader::indexText() const {
  return groupName_ + QString::number(lineIndex() + 1);
}

std::shared_ptr<UserVo> MatchUserHeader::choose() const {
  // A name without a list gives no participant; line index 0 looks for ranking 1.
  const DataModel::UserList* list = MatchLookup::headerList(groupName_);
  return list ? MatchLookup::byRanking(*list, lineIndex() + 1) : nullptr;
}

void MatchUserHeader::giveLane() {
  if (shownUser()) assignLane(*shownUser(), laneForSlot(slotIndex_));
}
