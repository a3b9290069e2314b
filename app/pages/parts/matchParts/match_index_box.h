#pragma once

#include <QGraphicsItem>
#include <QString>

#include "app/ui/face_picture.h"

/// The small white box of a match cell that names its place ("C9", "SS3"), in black. It never
/// changes, so it is painted once into a picture (not the global pixmap cache, which the boxes of
/// a whole board would crowd).
class MatchIndexBox : public QGraphicsItem {
 public:
  MatchIndexBox(QSizeF size, QString text, double fontSize, QGraphicsItem* parent = nullptr);

  const QString& text() const { return text_; }
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void paintBox(QPainter* p) const;

  QSizeF size_;
  QString text_;
  double fontSize_;
  FacePicture picture_;
};
