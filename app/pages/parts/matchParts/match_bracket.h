#pragma once

#include <QGraphicsObject>
#include <functional>
#include <vector>

#include "app/ui/view_kit.h"

class MatchCell;
class TapArea;

/// The knockout tree of the group-match board on a 1920 × 1000 canvas: from a gap of 20 at the
/// left, eleven columns of match cells (first-stage groups, C slots, C groups, B slots, B groups,
/// A groups, S groups, the two SS pairs, SSS places 2 and 3, the SSS winner), each column moved
/// down by its offset, with the bracket marks and the tap areas that open a group.
class MatchBracket : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 1920;
  static constexpr double kHeight = 1000;
  static constexpr double kRowTop = 40;
  static constexpr double kRowHeight = 945;
  static constexpr double kLeftGap = 20;
  static constexpr QRgb kYellow = 0xFFFACF04;
  static constexpr QRgb kPink = 0xFFFF53D3;

  /// A tap area that opens a group: the board column (1 … 11), the group code and member list
  /// passed to "/video03", and whether the tap stops the board's refresh timer.
  struct GroupArea {
    int column = 0;
    int code = 0;
    std::vector<int> members;
    bool stopsTimer = false;
    QRectF rect;  // in canvas coordinates
  };

  /// `onGroupTap` runs with the area the operator tapped; the cells are built with `kit`.
  MatchBracket(const app::ViewKit& kit, std::function<void(const GroupArea&)> onGroupTap,
               QGraphicsItem* parent = nullptr);
  ~MatchBracket() override;

  /// Every cell, column by column, top to bottom.
  const std::vector<MatchCell*>& cells() const { return cells_; }
  /// The cells of board column `column` (1 … 11), top to bottom.
  std::vector<MatchCell*> cellsOfColumn(int column) const;
  /// Board column of `cell`, or 0.
  int columnOf(const MatchCell* cell) const;
  const std::vector<GroupArea>& groupAreas() const { return areas_; }
  /// Left edge and width of board column `column` in canvas coordinates.
  QRectF columnRect(int column) const;

  /// Closes every cell: pending turns do nothing, later events reach none of them.
  void closeCells();
  /// Draws again what depends on shared values (the rows' lanes).
  void redraw();

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  class Marks;
  struct Column {
    double left = 0, width = 0;
    std::vector<MatchCell*> cells;
  };

  double buildFirstStage(double x);
  double buildSlots(double x, const QString& name, int count, int delaySteps, double top,
                    double oddGap);
  double buildThreeGroups(double x, const QString& name, int code, int delaySteps, double top,
                          double evenGap, double oddGap);
  double buildPairs(double x);
  double buildS(double x);
  double buildSSColumn(double x, int firstLine, int delaySteps, double gap, int group);
  double buildFinalPair(double x);
  double buildWinner(double x);

  /// Places `cell` at (x, y) in the column being built.
  void addCell(MatchCell* cell, double x, double y);
  /// A tap area over `rect` for the group of `groups`[`group`] under `code`.
  void addArea(const QRectF& rect, int code, int group, bool stopsTimer);
  void startColumn(double left, double width);

  app::ViewKit kit_;
  std::function<void(const GroupArea&)> onGroupTap_;
  Marks* marks_;
  std::vector<Column> columns_;
  std::vector<MatchCell*> cells_;
  std::vector<GroupArea> areas_;
};
