/*
 * Builds a card of the final from two faces and an index box. The participant is taken by position
 * in the list, not by the ranking in the record. The bar's colour is fixed at construction, while
 * the lane is assigned only in chosenInTurn().
 */
#include "app/pages/parts/matchParts/match_user_header_top_one.h"

#include "app/models/data_model.h"
#include "app/pages/parts/matchParts/match_index_box.h"
#include "app/pages/parts/matchParts/match_lookup.h"
#include "app/pages/parts/matchParts/match_top_one_face.h"

MatchUserHeaderTopOne::MatchUserHeaderTopOne(const app::ViewKit& kit, QString groupName,
                                             int lineIndex, int delaySteps, QGraphicsItem* parent)
    : MatchCell(kit, QSizeF(kWidth, kHeight), lineIndex, delaySteps, parent),
      groupName_(std::move(groupName)) {
  const QColor bar = barColorFor(lineIndex);
  const double faceHeight = MatchTopOneFace::heightFor(lineIndex);
  setUpBox(new MatchTopOneFace(kit, lineIndex, true, bar),
           new MatchTopOneFace(kit, lineIndex, false, bar),
           QSizeF(MatchTopOneFace::kWidth, faceHeight), 10, Axis::Vertical, QPointF(0, 0));
  auto* index = new MatchIndexBox(QSizeF(38, 22), indexText(), 14, this);
  // The face height depends on the place, so the box sits at y = 179 for place 0 and at 149 for
  // the others.
  index->setPos((kWidth - 38) / 2, faceHeight + 4);
  // The final's cards take no lane when the board opens, only after a turn.
  pick();
}

QString MatchUserHeaderTopOne::indexText() const {
  return groupName_ + QString::number(lineIndex() + 1);
}

ChannelType MatchUserHeaderTopOne::laneForPlace(int place) {
  // Adding 3 and taking the remainder again keeps negative places within 0 to 2: -2 becomes 1, so
  // blue.
  return ((place % 3) + 3) % 3 == 1 ? ChannelType::blueChannel : ChannelType::yellowChannel;
}

QColor MatchUserHeaderTopOne::barColorFor(int place) {
  // Place 0 has a bar colour of its own although its lane is yellow, so the bar does not tell the
  // lane there.
  if (place == 0) return QColor::fromRgba(kFirstPlaceBar);
  return channelColor(laneForPlace(place));
}

std::shared_ptr<UserVo> MatchUserHeaderTopOne::choose() const {
  return MatchLookup::atPosition(DataModel::finalTopUserslistSSS(), lineIndex());
}

void MatchUserHeaderTopOne::chosenInTurn() {
  if (shownUser()) assignLane(*shownUser(), laneForPlace(lineIndex()));
}
