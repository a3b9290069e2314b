#pragma once

#include <QGraphicsObject>
#include <QString>
#include <memory>

#include "engine/core/scope.h"

namespace engine {

/// One screen of the route table: the root item of everything the screen shows, laid out in
/// design units. Its Scope owns the screen's timers and subscriptions and is closed with it.
class Page : public QGraphicsObject {
  Q_OBJECT
 public:
  explicit Page(Scheduler& scheduler, QGraphicsItem* parent = nullptr);
  ~Page() override;

  /// Route name the navigator pushed this page under.
  const QString& routeName() const { return routeName_; }
  Scope& scope() { return *scope_; }
  /// Visible canvas size in design units (1920 wide).
  QSizeF viewSize() const { return viewSize_; }
  /// True while another page lies above this one in the stack.
  bool covered() const { return covered_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), viewSize_); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 protected:
  /// The page became part of the stack (placed in the scene, transition starting).
  virtual void onOpen() {}
  /// The page leaves the stack; its scope is closed right after this returns.
  virtual void onClose() {}
  /// The visible canvas changed size; lay children out again.
  virtual void onLayout(QSizeF viewSize) { Q_UNUSED(viewSize); }
  /// Another page was pushed over this one: let go of what only an uncovered page needs (a
  /// camera, a polling timer). The page stays open.
  virtual void onCovered() {}
  /// The page above was removed: this one is on top again.
  virtual void onUncovered() {}

 private:
  friend class Navigator;
  void open(const QString& routeName, QSizeF viewSize);
  void close();
  void setViewSize(QSizeF size);
  void setCovered(bool covered);

  std::unique_ptr<Scope> scope_;
  QString routeName_;
  QSizeF viewSize_{1920, 1080};
  bool opened_ = false;
  bool closed_ = false;
  bool covered_ = false;
};

}  // namespace engine
