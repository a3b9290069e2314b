#pragma once

#include <QString>

#include "app/models/channel_type.h"
#include "app/pages/parts/matchParts/match_cell.h"

/// An upright card of the S and SS stages: a box turning about its vertical axis with the
/// participant whose slot is `lineIndex` + 1 in the stage's list, above the stage name and place
/// number. The card's position in its pair gives the lane: odd yellow, even blue.
class MatchUserHeader : public MatchCell {
  Q_OBJECT
 public:
  static constexpr double kWidth = 77;
  static constexpr double kHeight = 140;

  MatchUserHeader(const app::ViewKit& kit, QString groupName, int lineIndex, int delaySteps,
                  int slotIndex, QGraphicsItem* parent = nullptr);

  const QString& groupName() const { return groupName_; }
  int slotIndex() const { return slotIndex_; }
  QString indexText() const override;
  /// The lane a slot gives: yellow for odd slots, blue otherwise.
  static ChannelType laneForSlot(int slotIndex);

 protected:
  std::shared_ptr<UserVo> choose() const override;
  void chosenInTurn() override { giveLane(); }

 private:
  void giveLane();

  QString groupName_;
  int slotIndex_;
};
