/*
 * Lays out up to three text blocks once, in the constructor, and draws them from that stored
 * result. The record itself is not kept, so a later change to it does not show. Both lines() and
 * paint() read the same blocks, in the order they were added.
 */
#include "app/pages/parts/cam/competition_info.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/models/vos/user_title_vo.h"
#include "app/ui/fonts.h"
#include "app/ui/text_lines.h"

namespace {
const QString kFamily = QStringLiteral("HarmonyOS Sans SC");
}

CompetitionInfo::CompetitionInfo(std::shared_ptr<const UserTitleVo> title, QSizeF size,
                                 QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size) {
  if (!title) return;
  const double w = size_.width();
  auto block = [&](const QString& text, double points, int weight, int maxLines, double gap) {
    Block b;
    b.font = appFont(kFamily, points, weight);
    b.lines = elidedLines(text, b.font, w, maxLines);
    // A 33-point line takes 39.6 units; paint() uses this both to centre and to step.
    b.lineHeight = points * 1.2;
    b.gapBefore = gap;
    blocks_.push_back(std::move(b));
  };
  block(title->name, 33, 900, 2, 0);
  block(title->competitionTimeText, 33, 700, 2, 0);
  block(title->competitionAddress, 18, 500, 2, 6);
}

QStringList CompetitionInfo::lines() const {
  QStringList all;
  for (const Block& b : blocks_) all << b.lines;
  return all;
}

void CompetitionInfo::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  double height = 0;
  for (const Block& b : blocks_) height += b.gapBefore + b.lineHeight * b.lines.size();
  // Four 33-point lines and one address line make 158.4 + 6 + 21.6 = 186; in a lower box y starts
  // negative and the text overflows evenly at both ends.
  double y = (size_.height() - height) / 2;
  painter->setPen(Qt::white);
  for (const Block& b : blocks_) {
    y += b.gapBefore;
    painter->setFont(b.font);
    for (const QString& line : b.lines) {
      painter->drawText(QRectF(0, y, size_.width(), b.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        line);
      y += b.lineHeight;
    }
  }
}
