#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <functional>

class TapArea;

/// Dialog card showing the contact picture, with an invisible close area over its top-right
/// corner: the only way out. Closing runs the action after the dialog closed.
class ImgToastFactory : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 1000;
  static constexpr double kHeight = 498;
  static constexpr double kCloseArea = 100;

  explicit ImgToastFactory(std::function<void()> action, QGraphicsItem* parent = nullptr);

  /// What a tap on the close area does: closes the top dialog, then runs the action. Only the
  /// first tap counts.
  void onCloseTap();
  /// The close area, in this item's coordinates.
  QRectF closeArea() const;
  /// False when the picture could not be read.
  bool hasPicture() const { return !picture_.isNull(); }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  /// Taps on the card itself stay on the card instead of reaching the barrier beneath.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  std::function<void()> action_;
  QImage picture_;
  bool done_ = false;
};
