#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <memory>

#include "app/ui/view_kit.h"

class HeaderBox;
class UserVo;

/// The pilot header over a camera view: the header picture, 266 wide, with the avatar (47 × 47)
/// and the nickname ("-" without a pilot) in a row 25 in from its sides.
class CamUserHeader : public QGraphicsItem {
 public:
  static constexpr double kWidth = 266;

  CamUserHeader(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                QGraphicsItem* parent = nullptr);

  const QString& name() const { return name_; }
  HeaderBox* box() const { return box_; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QString name_;
  QFont font_;
  HeaderBox* box_;
};
