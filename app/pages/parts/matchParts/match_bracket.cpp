/*
 * Lays out a tree of match cells column by column and ties tap areas to groups of participants.
 * The constructor calls the build functions from left to right; each opens a column, fills it and
 * returns the x for the next one. Cells and tap areas go to the column opened last, so
 * startColumn() must run before addCell() and addArea(). A tap hands the stored area to the
 * callback given by the owner, while an update of the participants is left to the cells
 * themselves.
 */
#include "app/pages/parts/matchParts/match_bracket.h"

#include <QPainter>

#include "app/models/data_model.h"
#include "app/pages/parts/matchParts/match_user_header.h"
#include "app/pages/parts/matchParts/match_user_header_top_one.h"
#include "app/pages/parts/matchParts/match_user_show_line.h"
#include "app/pages/parts/matchParts/match_user_show_line_for_zimu.h"
#include "app/ui/fonts.h"
#include "app/ui/tap_area.h"

namespace {
constexpr double kBracketRowCell = 31;     // height of a row cell
constexpr double kBracketGroupRowGap = 2;  // gap after each row of a group block
// A stub 4 wide, an upright bar 2 wide and a gap of 2 before the cells, as buildThreeGroups()
// places them.
constexpr double kBracketMarkWidth = 4 + 2 + 2;
constexpr double kBracketBarHeight = 80;
constexpr double kBracketLetterBox = 30;

const DataModel::Groups* bracketGroupsOf(int code) {
  return DataModel::groupsForGroupCode(code);
}
}  // namespace

/// The bracket's static drawing: the first-stage letters and bars and the marks of the C and B
/// groups. A few rectangles and letters are cheaper to draw each frame than a cached picture of
/// the whole 1920 × 1000 canvas, nearly all of it transparent.
class MatchBracket::Marks : public QGraphicsItem {
 public:
  explicit Marks(QGraphicsItem* parent) : QGraphicsItem(parent) {}
  void addBar(const QRectF& r, QRgb colour) { bars_.push_back({r, colour}); }
  void addLetter(const QRectF& r, const QString& text) { letters_.push_back({r, text}); }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    static const QFont letterFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 36, 900);
    p->setRenderHint(QPainter::Antialiasing);
    for (const auto& [rect, colour] : bars_) p->fillRect(rect, QColor::fromRgba(colour));
    p->setFont(letterFont);
    p->setPen(QColor::fromRgba(kYellow));
    for (const auto& [rect, text] : letters_)
      p->drawText(rect, Qt::AlignCenter | Qt::TextDontClip, text);
  }

 private:
  std::vector<std::pair<QRectF, QRgb>> bars_;
  std::vector<std::pair<QRectF, QString>> letters_;
};

MatchBracket::MatchBracket(const app::ViewKit& kit,
                           std::function<void(const GroupArea&)> onGroupTap, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      kit_(kit),
      onGroupTap_(std::move(onGroupTap)),
      marks_(new Marks(this)) {
  setFlag(ItemHasNoContents);
  double x = kLeftGap;
  x = buildFirstStage(x);
  // The delay steps grow from 1 here to 10 for the winner and do not fall from one column to the
  // next, so the turns spread from left to right.
  x = buildSlots(x, QStringLiteral("C"), 18, 1, 20, 33);
  x = buildThreeGroups(x, QStringLiteral("C"), 1, 2, 45, 27, 90);
  x = buildSlots(x, QStringLiteral("B"), 12, 3, 70, 77);
  x = buildThreeGroups(x, QStringLiteral("B"), 2, 4, 120, 50, 190);
  x = buildPairs(x);
  x = buildS(x);
  x = buildSSColumn(x, 2, 7, 320, 1);
  x = buildSSColumn(x, 0, 8, 220, 0);
  x = buildFinalPair(x);
  buildWinner(x);
}

MatchBracket::~MatchBracket() {
  // The base class deletes the child cells only after this class's members are gone, so the cells
  // are closed here, while cells_ still exists.
  closeCells();
}

void MatchBracket::startColumn(double left, double width) {
  columns_.push_back(Column{left, width, {}});
}

// Needs an open column. The bracket becomes the cell's parent and owns it; cells_ and columns_
// keep bare pointers, so a cell must not be deleted on its own.
void MatchBracket::addCell(MatchCell* cell, double x, double y) {
  cell->setParentItem(this);
  cell->setPos(x, y);
  columns_.back().cells.push_back(cell);
  cells_.push_back(cell);
}

void MatchBracket::addArea(const QRectF& rect, int code, int group, bool stopsTimer) {
  GroupArea area;
  area.column = int(columns_.size());
  area.code = code;
  const DataModel::Groups* groups = bracketGroupsOf(code);
  if (groups && group >= 0 && std::size_t(group) < groups->size())
    area.members = (*groups)[std::size_t(group)];
  area.stopsTimer = stopsTimer;
  area.rect = rect;
  // The tap keeps an index because areas_ grows while the board is built, and a move to new
  // storage would leave a reference to the element dangling.
  const std::size_t index = areas_.size();
  areas_.push_back(area);
  auto* tap = new TapArea(
      rect.size(), [this, index] { onGroupTap_(areas_[index]); }, this);
  tap->setPos(rect.topLeft());
  tap->setFlag(ItemHasNoContents);
  tap->setZValue(-1);  // below the cells, which pass presses through
}

// Column 1: the nine first-stage groups, each a letter, a bar and three rows.
double MatchBracket::buildFirstStage(double x) {
  const double width = kBracketLetterBox + 5 + 2 + 2 + MatchUserShowLine::kWidth;
  startColumn(x, width);
  // Three rows of 31 + 2 make 99; with 6 after each block the step is 105, so nine blocks fill the
  // row height of 945.
  const double blockHeight = 3 * (kBracketRowCell + kBracketGroupRowGap);
  double y = kRowTop;
  for (std::size_t k = 0; k < DataModel::topUsersGroups.size(); ++k) {
    marks_->addLetter(QRectF(x, y, kBracketLetterBox, blockHeight),
                      DataModel::ziMuList.value(int(k)));
    marks_->addBar(QRectF(x + kBracketLetterBox + 5, y + (blockHeight - kBracketBarHeight) / 2, 2,
                          kBracketBarHeight),
                   kYellow);
    // Members are numbered from 1, while the cells take a line counted from 0, hence the - 1
    // below.
    const auto& members = DataModel::topUsersGroups[k];
    for (std::size_t j = 0; j < members.size(); ++j)
      addCell(new MatchUserShowLine(kit_, members[j] - 1, int(j)), x + kBracketLetterBox + 9,
              y + double(j) * (kBracketRowCell + kBracketGroupRowGap));
    addArea(QRectF(x, y, width, blockHeight + 6), 0, int(k), true);
    y += blockHeight + 6;
  }
  return x + width;
}

// Columns 2 and 4: the slots of a stage, in pairs, with a triangle in place of the lane tab.
double MatchBracket::buildSlots(double x, const QString& name, int count, int delaySteps,
                                double top, double oddGap) {
  startColumn(x, MatchUserShowLineForZimu::kWidth);
  double y = kRowTop + top;
  for (int r = 0; r < count; ++r) {
    addCell(new MatchUserShowLineForZimu(kit_, true, name, r, delaySteps, r), x, y);
    // An even row is followed closely by its partner, an odd row ends the pair. For C a pair takes
    // 31 + 9 + 31 + 33 = 104, so rows 0, 1 and 2 lie at 60, 100 and 164.
    y += kBracketRowCell + (r % 2 == 0 ? 9 : oddGap);
  }
  return x + MatchUserShowLineForZimu::kWidth;
}

// Columns 3 and 5: groups of three behind a pink or yellow bracket mark.
double MatchBracket::buildThreeGroups(double x, const QString& name, int code, int delaySteps,
                                      double top, double evenGap, double oddGap) {
  const double width = kBracketMarkWidth + MatchUserShowLineForZimu::kWidth;
  startColumn(x, width);
  const DataModel::Groups& groups = *bracketGroupsOf(code);
  double y = kRowTop + top;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const double blockHeight = double(groups[k].size()) * (kBracketRowCell + kBracketGroupRowGap);
    const QRgb colour = k % 2 != 0 ? kPink : kYellow;
    marks_->addBar(QRectF(x, y + blockHeight / 2 - 1.5, 4, 3), colour);
    marks_->addBar(QRectF(x + 4, y + (blockHeight - kBracketBarHeight) / 2, 2, kBracketBarHeight),
                   colour);
    for (std::size_t j = 0; j < groups[k].size(); ++j)
      addCell(new MatchUserShowLineForZimu(kit_, false, name, groups[k][j] - 1, delaySteps, int(j)),
              x + kBracketMarkWidth, y + double(j) * (kBracketRowCell + kBracketGroupRowGap));
    const double gap = k % 2 == 0 ? evenGap : oddGap;
    // The area takes in the gap below the block, so neighbouring areas touch: with three rows the
    // first C area runs from 85 to 85 + 99 + 27 = 211, where the second block starts.
    addArea(QRectF(x, y, width, blockHeight + gap), code, int(k), true);
    y += blockHeight + gap;
  }
  return x + width;
}

// Column 6: the A groups, pairs of rows without a mark.
double MatchBracket::buildPairs(double x) {
  const double width = MatchUserShowLineForZimu::kWidth;
  startColumn(x, width);
  static const double gaps[] = {70, 230, 70, 0};
  // addArea() looks the members up again under code 3, so that code must lead to this same list,
  // or a tap would open other participants than the cells show.
  const DataModel::Groups& groups = DataModel::topUsersGroupsA;
  double y = kRowTop + 140;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const double blockTop = y;
    for (std::size_t j = 0; j < groups[k].size(); ++j) {
      addCell(new MatchUserShowLineForZimu(kit_, false, QStringLiteral("A"), groups[k][j] - 1, 4,
                                           int(j)),
              x, y);
      y += kBracketRowCell + 9;
    }
    // The wide gap parts the two halves: with two rows each, the blocks start at 180, 330, 640 and
    // 790. The remainder keeps the index inside the four gaps.
    y += gaps[k % 4];
    addArea(QRectF(x, blockTop, width, y - blockTop), 3, int(k), true);
  }
  return x + width;
}

// Column 7: the S groups, two upright cards each.
double MatchBracket::buildS(double x) {
  const double width = MatchUserHeader::kWidth;
  startColumn(x, width);
  const DataModel::Groups& groups = DataModel::topUsersGroupsS;
  double y = kRowTop + 140;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const double blockTop = y;
    for (std::size_t j = 0; j < groups[k].size(); ++j) {
      addCell(new MatchUserHeader(kit_, QStringLiteral("S"), groups[k][j] - 1, 6, int(j)), x, y);
      y += MatchUserHeader::kHeight;
    }
    // The cards of a group touch; only the first group is followed by a gap, which its tap area
    // includes.
    y += k == 0 ? 160 : 0;
    addArea(QRectF(x, blockTop, width, y - blockTop), 4, int(k), true);
  }
  return x + width;
}

// Columns 8 and 9: one SS pair each, centred in the row; the whole column opens the pair and
// leaves the timer running.
double MatchBracket::buildSSColumn(double x, int firstLine, int delaySteps, double gap, int group) {
  const double width = MatchUserHeader::kWidth;
  startColumn(x, width);
  const double height = 2 * MatchUserHeader::kHeight + gap;
  const double top = kRowTop + (kRowHeight - height) / 2;
  for (int r = 0; r < 2; ++r)
    addCell(new MatchUserHeader(kit_, QStringLiteral("SS"), firstLine + r, delaySteps, r), x,
            top + r * (MatchUserHeader::kHeight + gap));
  addArea(QRectF(x, top, width, height), 5, group, false);
  return x + width;
}

// Column 10: places 2 and 3 of the final.
double MatchBracket::buildFinalPair(double x) {
  const double width = MatchUserHeaderTopOne::kWidth;
  startColumn(x, width);
  const double top = kRowTop + 250;
  const double step = MatchUserHeaderTopOne::kHeight + 80;
  for (int r = 0; r < 2; ++r)
    addCell(new MatchUserHeaderTopOne(kit_, QStringLiteral("SSS"), r + 1, 9), x, top + r * step);
  // Two full steps, so the area also covers the 80 below the second card. This column and the
  // winner's both pass code 6 and group 0, and so open the same members.
  addArea(QRectF(x, top, width, 2 * step), 6, 0, false);
  return x + width;
}

// Column 11: the winner, centred in the row, then moved 20 right and 20 up.
double MatchBracket::buildWinner(double x) {
  const double width = MatchUserHeaderTopOne::kWidth;
  // The column starts at the moved left edge, so columnRect() follows the card sideways;
  // vertically it still spans the whole row.
  startColumn(x + 20, width);
  const double top = kRowTop + (kRowHeight - MatchUserHeaderTopOne::kHeight) / 2 - 20;
  addCell(new MatchUserHeaderTopOne(kit_, QStringLiteral("SSS"), 0, 10), x + 20, top);
  addArea(QRectF(x + 20, top, width, MatchUserHeaderTopOne::kHeight), 6, 0, false);
  return x + width;
}

std::vector<MatchCell*> MatchBracket::cellsOfColumn(int column) const {
  // Catches 0, the answer of columnOf() for an unknown cell; without the first test column - 1
  // would wrap to a huge index.
  if (column < 1 || std::size_t(column) > columns_.size()) return {};
  return columns_[std::size_t(column - 1)].cells;
}

int MatchBracket::columnOf(const MatchCell* cell) const {
  for (std::size_t c = 0; c < columns_.size(); ++c)
    for (const MatchCell* each : columns_[c].cells)
      if (each == cell) return int(c + 1);
  return 0;
}

QRectF MatchBracket::columnRect(int column) const {
  if (column < 1 || std::size_t(column) > columns_.size()) return {};
  const Column& c = columns_[std::size_t(column - 1)];
  return QRectF(c.left, kRowTop, c.width, kRowHeight);
}

void MatchBracket::closeCells() {
  // Closing does not delete a cell, so the pointers stay valid, and a second call, such as the
  // destructor's, finds the cells already closed.
  for (MatchCell* cell : cells_) cell->close();
}

void MatchBracket::redraw() {
  for (MatchCell* cell : cells_) cell->redraw();
}
