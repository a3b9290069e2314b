#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QString>

/// The look of every short message: white heavy text on a dark, rounded, translucent plate.
class OkToast : public QGraphicsItem {
 public:
  explicit OkToast(QString text);

  const QString& text() const { return text_; }
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  QString text_;
  QFont font_;
  QRectF textRect_;
  QSizeF size_;
};
