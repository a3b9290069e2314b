/*
 * Guards each step of a page's life with flags, so it opens once, closes once and hears only real
 * changes of cover.
 */
#include "engine/navigation/page.h"

namespace engine {

Page::Page(Scheduler& scheduler, QGraphicsItem* parent)
    : QGraphicsObject(parent), scope_(std::make_unique<Scope>(scheduler)) {}

Page::~Page() {
  // By now the subclass part is gone and only Page's own empty onClose() could run, so subclass
  // cleanup relies on an earlier close().
  close();
}

void Page::open(const QString& routeName, QSizeF viewSize) {
  if (opened_) return;
  opened_ = true;
  routeName_ = routeName;
  prepareGeometryChange();
  viewSize_ = viewSize;
  // Called directly because setViewSize() would skip a first size equal to the default.
  onLayout(viewSize_);
  onOpen();
}

void Page::close() {
  if (!opened_ || closed_) return;
  closed_ = true;
  onClose();
  scope_->close();
}

void Page::setCovered(bool covered) {
  if (!opened_ || closed_ || covered == covered_) return;
  covered_ = covered;
  if (covered)
    onCovered();
  else
    onUncovered();
}

void Page::setViewSize(QSizeF size) {
  if (size == viewSize_) return;
  prepareGeometryChange();
  viewSize_ = size;
  onLayout(size);
}

}  // namespace engine
