#pragma once

#include <QGraphicsScene>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/animation_controller.h"
#include "engine/navigation/page.h"
#include "engine/navigation/route.h"

namespace engine {

struct NavigatorOptions {
  /// Most pages kept alive; past it the oldest pages above the anchor route are closed.
  std::size_t historyLimit = 10;
  /// Pages at and below the first page of this route are never trimmed.
  QString anchorRoute;
  Millis defaultDuration{300};
  Curve defaultCurve = curves::fastOutSlowIn();
  /// Z value of the page layer (dialogs and toasts lie above it).
  double z = 0;
};

/// A stack of pages pushed by route name, with cross-fade transitions. Pages stay alive under
/// newer ones (hidden once covered) until popped or trimmed by the history limit. The page under a
/// pushed one is told it is covered, and told again when it is on top once more.
class Navigator {
 public:
  Navigator(QGraphicsScene& scene, Scheduler& scheduler, std::vector<RouteEntry> routes,
            NavigatorOptions options = {});
  ~Navigator();
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  /// Pushes the named route. Returns false (and pushes nothing) when it is already the current
  /// route or no such route exists; a missing route is logged.
  bool pushNamed(const QString& name, const QVariantList& arguments = {});
  /// Removes the top page with a fade-out; false when only one page (or none) is left.
  bool pop();

  QString currentRoute() const;
  Page* currentPage() const;
  std::size_t depth() const { return stack_.size(); }
  std::vector<QString> routeNames() const;
  bool hasRoute(const QString& name) const;

  /// Visible canvas size in design units; every page is laid out again.
  void setViewSize(QSizeF size);
  QSizeF viewSize() const { return viewSize_; }

  /// Called after every change of the current route (push or pop).
  void setRouteListener(std::function<void(const QString&)> listener) {
    routeListener_ = std::move(listener);
  }

 private:
  struct Entry {
    std::unique_ptr<Page> page;
    std::unique_ptr<AnimationController> fade;
  };

  const RouteEntry* find(const QString& name) const;
  void trimHistory();
  void retire(Entry entry);
  void hideCovered();

  QGraphicsScene* scene_;
  Scheduler* scheduler_;
  std::vector<RouteEntry> routes_;
  NavigatorOptions options_;
  std::vector<Entry> stack_;
  QSizeF viewSize_{1920, 1080};
  std::function<void(const QString&)> routeListener_;
  Scope scope_;
};

}  // namespace engine
