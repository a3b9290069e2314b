#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <QString>
#include <functional>

namespace engine {
class Scheduler;
}  // namespace engine

class BigPurpleBtn;

/// Dialog card with a message and one purple button. The button closes the dialog and then runs
/// the action, so an action that opens another screen leaves no dialog behind.
class ToastFactory : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr QRgb kTextColor = 0xFF171717;

  ToastFactory(engine::Scheduler& scheduler, QString message, QString buttonLabel,
               std::function<void()> action, QGraphicsItem* parent = nullptr);

  const QString& message() const { return message_; }
  BigPurpleBtn& button() const { return *button_; }
  /// What the button's tap does: closes the top dialog, then runs the action. Only the first tap
  /// counts; the card is on its way out after it.
  void onButtonTap();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  /// Taps on the card itself stay on the card instead of reaching the barrier beneath.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  QString message_;
  std::function<void()> action_;
  QFont font_;
  QRectF textRect_;
  QSizeF size_;
  BigPurpleBtn* button_;
  bool done_ = false;
};
