/*
 * A fixed-size graphics item that paints nothing itself and leaves the drawing to one box inside
 * it.
 */
#pragma once

#include <QGraphicsItem>
#include <memory>

#include "app/ui/view_kit.h"

class HeaderBox;
class UserVo;

/// A pilot's mark on the track: the avatar box, 56 × 56.
class UserHeaderOnly : public QGraphicsItem {
 public:
  static constexpr double kSize = 56;

  UserHeaderOnly(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                 QGraphicsItem* parent = nullptr);

  HeaderBox* box() const { return box_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kSize, kSize); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  // Set once in the constructor, with this item passed as its parent.
  HeaderBox* box_;
};
