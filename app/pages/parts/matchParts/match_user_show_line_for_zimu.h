#pragma once

#include <QString>

#include "app/pages/parts/matchParts/match_cell.h"

class MatchRowFace;

/// A row of the C, B and A stages: the stage letter with the place number, then a box turning
/// about its horizontal axis with the participant whose slot is `lineIndex` + 1 in the stage's
/// list. Rows of a group show the lane their position gives; the slot columns show a triangle
/// marker instead and give no lane.
class MatchUserShowLineForZimu : public MatchCell {
  Q_OBJECT
 public:
  static constexpr double kWidth = 236;
  static constexpr double kHeight = 31;
  static inline const QString kTriangleEven = QStringLiteral("assets/images/color_sanJiao01.png");
  static inline const QString kTriangleOdd = QStringLiteral("assets/images/color_sanJiao02.png");

  MatchUserShowLineForZimu(const app::ViewKit& kit, bool showTriangle, QString groupName,
                           int lineIndex, int delaySteps, int rowIndex,
                           QGraphicsItem* parent = nullptr);

  bool showTriangle() const { return showTriangle_; }
  const QString& groupName() const { return groupName_; }
  int rowIndex() const { return rowIndex_; }
  /// The index box's text: the letter followed by the place number ("C9").
  QString indexText() const override;
  /// Gives the shown participant the row's lane again (rows without the triangle).
  void redraw() override;

 protected:
  std::shared_ptr<UserVo> choose() const override;
  void ticked() override { redraw(); }
  void chosenInTurn() override { redraw(); }

 private:
  bool showTriangle_;
  QString groupName_;
  int rowIndex_;
  MatchRowFace* rowFront_;
  MatchRowFace* rowBack_;
};
