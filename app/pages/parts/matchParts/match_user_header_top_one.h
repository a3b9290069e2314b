#pragma once

#include <QColor>
#include <QString>

#include "app/models/channel_type.h"
#include "app/pages/parts/matchParts/match_cell.h"

/// A card of the final: a box turning about its vertical axis with the participant at position
/// `lineIndex` of the final's list (0 the winner) under the place's trophy, above the stage name
/// and place number. Used for places 0, 1 and 2, the places that have a trophy.
class MatchUserHeaderTopOne : public MatchCell {
  Q_OBJECT
 public:
  static constexpr double kWidth = 80;
  static constexpr double kHeight = 210;
  static constexpr QRgb kFirstPlaceBar = 0xFF5E05AA;

  MatchUserHeaderTopOne(const app::ViewKit& kit, QString groupName, int lineIndex, int delaySteps,
                        QGraphicsItem* parent = nullptr);

  const QString& groupName() const { return groupName_; }
  QString indexText() const override;
  /// The lane a place gives, once a participant was taken in a turn: blue when the place modulo
  /// 3 is 1, yellow otherwise.
  static ChannelType laneForPlace(int place);
  /// The bar behind the avatar: purple for the winner, otherwise the colour of the place's lane.
  static QColor barColorFor(int place);

 protected:
  std::shared_ptr<UserVo> choose() const override;
  void chosenInTurn() override;

 private:
  QString groupName_;
};
