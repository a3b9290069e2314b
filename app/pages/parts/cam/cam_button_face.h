#pragma once

#include <QGraphicsItem>
#include <QString>

/// The face of a race-control button: 150 × 76, corner radius 10, a 5 wide #4E4E4E border, filled
/// #151515 (or #E22512 while `active`), the label upper-cased in 22 points, weight 900.
class CamButtonFace : public QGraphicsItem {
 public:
  static constexpr double kWidth = 150;
  static constexpr double kHeight = 76;
  static constexpr QRgb kFill = 0xFF151515;
  static constexpr QRgb kActiveFill = 0xFFE22512;
  static constexpr QRgb kBorder = 0xFF4E4E4E;

  explicit CamButtonFace(QString label, QGraphicsItem* parent = nullptr);

  void setLabel(const QString& label);
  void setActive(bool active);
  /// The text shown: the label upper-cased.
  QString text() const { return label_.toUpper(); }
  bool active() const { return active_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QString label_;
  bool active_ = false;
};
