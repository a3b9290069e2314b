#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QString>

/// A screen's background picture, fitted to the width of the view it is given (the canvas is
/// 1920 design units wide, its height follows the window's shape): from the top, or centred in
/// height. Black shows where the picture does not reach. It stacks behind its parent, so a
/// screen that paints texts or pictures of its own paints them over it.
class FittedBackground : public QGraphicsItem {
 public:
  enum class Align { Top, Centre };

  /// The picture of `asset` (see assetImage) on a view of the design canvas's size until
  /// setViewSize() says otherwise. Without a picture the view is black.
  explicit FittedBackground(const QString& asset, QGraphicsItem* parent = nullptr,
                            Align align = Align::Top);

  void setViewSize(QSizeF size);
  QSizeF viewSize() const { return size_; }
  /// Where the picture lies in the view (its height follows its shape); empty without one.
  QRectF pictureRect() const;

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QImage image_;
  Align align_;
  QSizeF size_;
};
