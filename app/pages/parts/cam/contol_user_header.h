#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <memory>

#include "app/ui/view_kit.h"

class HeaderBox;
class UserVo;

/// A pilot in the rank switcher: the avatar (88 × 88) above the nickname ("-" without a pilot),
/// centred in a width of 120.
class ContolUserHeader : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 120;
  static constexpr double kBox = 88;
  static constexpr double kGap = 12;

  ContolUserHeader(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                   QGraphicsItem* parent = nullptr);

  const QString& name() const { return name_; }
  const std::shared_ptr<UserVo>& user() const { return user_; }
  HeaderBox* box() const { return box_; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  std::shared_ptr<UserVo> user_;
  QString name_;
  QFont font_;
  HeaderBox* box_;
};
