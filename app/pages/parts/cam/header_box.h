#pragma once

#include <QGraphicsItem>
#include <memory>
#include "app/ui/view_kit.h"

class NetwordImg;
class UserVo;

/// A pilot's avatar box: light grey, corner radius 6, clipping; the pilot's avatar fills it, and
/// without a pilot it stays empty.
class HeaderBox : public QGraphicsItem {
 public:
  static constexpr QRgb kColor = 0xFFE3E3E3;

  HeaderBox(const app::ViewKit& kit, QSizeF size, std::shared_ptr<UserVo> user,
            QGraphicsItem* parent = nullptr);

  /// The avatar picture; nullptr without a pilot.
  NetwordImg* avatar() const { return avatar_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QSizeF size_;
  NetwordImg* avatar_ = nullptr;
};
