#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QStringList>
#include <memory>

class UserTitleVo;

/// The competition's name, time text and address (each at most 2 lines), left-aligned
/// in a column centred vertically in its box. Without a competition record it stays empty.
class CompetitionInfo : public QGraphicsItem {
 public:
  CompetitionInfo(std::shared_ptr<const UserTitleVo> title, QSizeF size,
                  QGraphicsItem* parent = nullptr);

  /// The lines drawn, top to bottom.
  QStringList lines() const;

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  struct Block {
    QStringList lines;
    QFont font;
    double lineHeight = 0;
    double gapBefore = 0;
  };
  std::vector<Block> blocks_;
  QSizeF size_;
};
