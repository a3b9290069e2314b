/*
 * Keeps a stack of pages in one graphics scene and fades between them. A push builds the page
 * through its route's factory, adds it to the scene fully transparent, opens it and runs its fade;
 * once that completes, the pages underneath are hidden. A pop shows the page below again and fades
 * the removed one out, then destroys it on a later scheduler turn. Whichever way a page leaves the
 * stack, it is closed before it is taken out of the scene.
 */
#include "engine/navigation/navigator.h"

#include "engine/core/log.h"

namespace engine {

Navigator::Navigator(QGraphicsScene& scene, Scheduler& scheduler, std::vector<RouteEntry> routes,
                     NavigatorOptions options)
    : scene_(&scene),
      scheduler_(&scheduler),
      routes_(std::move(routes)),
      options_(std::move(options)),
      scope_(scheduler) {}

Navigator::~Navigator() {
  scope_.close();
  while (!stack_.empty()) {
    // The entry leaves the stack before close(), so code run by onClose() no longer finds this
    // page there.
    Entry e = std::move(stack_.back());
    stack_.pop_back();
    // The fade goes before the page because its listener writes to the page through a raw pointer.
    e.fade.reset();
    e.page->close();
    if (e.page->scene()) e.page->scene()->removeItem(e.page.get());
  }
}

const RouteEntry* Navigator::find(const QString& name) const {
  // An entry without a factory counts as missing, and the first usable entry wins among
  // duplicates.
  for (const auto& r : routes_)
    if (r.name == name && r.factory) return &r;
  return nullptr;
}

bool Navigator::hasRoute(const QString& name) const {
  return find(name) != nullptr;
}

QString Navigator::currentRoute() const {
  return stack_.empty() ? QString() : stack_.back().page->routeName();
}

Page* Navigator::currentPage() const {
  return stack_.empty() ? nullptr : stack_.back().page.get();
}

std::vector<QString> Navigator::routeNames() const {
  std::vector<QString> names;
  for (const auto& e : stack_) names.push_back(e.page->routeName());
  return names;
}

bool Navigator::pushNamed(const QString& name, const QVariantList& arguments) {
  // Only the top page is compared: with A under B, pushing B again is refused while pushing A adds
  // a second A.
  if (!stack_.empty() && currentRoute() == name) return false;
  const RouteEntry* route = find(name);
  if (!route) {
    logLine("route missing", name);
    return false;
  }
  std::unique_ptr<Page> page = route->factory(arguments);
  if (!page) {
    logLine("route built no screen", name);
    return false;
  }
  Page* raw = page.get();
  raw->setZValue(options_.z + double(stack_.size()) * 1e-3);
  raw->setOpacity(0);
  scene_->addItem(raw);

  const Millis duration = route->duration.value_or(options_.defaultDuration);
  auto fade = std::make_unique<AnimationController>(*scheduler_, duration);
  fade->setCurve(route->curve.value_or(options_.defaultCurve));
  AnimationController* fadeRaw = fade.get();
  fade->addListener([raw, fadeRaw] { raw->setOpacity(fadeRaw->curvedValue()); });
  fade->addStatusListener([this](AnimationStatus s) {
    if (s == AnimationStatus::Completed) hideCovered();
  });

  Page* below = stack_.empty() ? nullptr : stack_.back().page.get();
  // The page joins the stack before open(), so onOpen() already finds it as the current page.
  stack_.push_back(Entry{std::move(page), std::move(fade)});
  raw->open(name, viewSize_);
  if (below) below->setCovered(true);
  // Without a duration nothing is animated. Opacity must be 1 before hideCovered(), which does
  // nothing under a translucent top page.
  if (duration.count() <= 0) {
    fadeRaw->setValue(1);
    raw->setOpacity(1);
    hideCovered();
  } else {
    fadeRaw->forward();
  }
  trimHistory();
  if (routeListener_) routeListener_(name);
  return true;
}

bool Navigator::pop() {
  if (stack_.size() < 2) return false;
  Entry top = std::move(stack_.back());
  stack_.pop_back();
  Page* below = stack_.back().page.get();
  // hideCovered() may have hidden this page, and it must be visible while the top one fades away.
  below->setVisible(true);
  retire(std::move(top));
  // retire() has already closed the leaving page, so its onClose() runs before onUncovered() here
  // and both can use the same resource in turn.
  below->setCovered(false);
  if (routeListener_) routeListener_(below->routeName());
  return true;
}

void Navigator::trimHistory() {
  if (stack_.size() <= options_.historyLimit) return;
  // With no anchor page on the stack this stays 0, so the bottom page is kept.
  std::size_t anchor = 0;
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    if (!options_.anchorRoute.isEmpty() && stack_[i].page->routeName() == options_.anchorRoute) {
      anchor = i;
      break;
    }
  }
  // Keep the anchor and everything below it, and always the top two (the new page and the one it
  // fades over).
  while (stack_.size() > options_.historyLimit && anchor + 1 < stack_.size() - 2) {
    // With a limit of 10, 11 pages and the anchor at index 0, index 1 is removed, since 1 < 9.
    // With the anchor at index 8 the test is 9 < 9, so nothing goes and the stack stays over the
    // limit.
    Entry old = std::move(stack_[anchor + 1]);
    stack_.erase(stack_.begin() + std::ptrdiff_t(anchor + 1));
    old.fade.reset();
    old.page->close();
    old.page->setVisible(false);
    // The trimmed page may be the one whose timer triggered this push: destroy it on a later turn.
    auto doomed = std::make_shared<std::unique_ptr<Page>>(std::move(old.page));
    // Holding the page through a shared pointer keeps this lambda copyable, which capturing the
    // unique_ptr itself would not.
    scheduler_->post([doomed] {
      if ((*doomed)->scene()) (*doomed)->scene()->removeItem(doomed->get());
      doomed->reset();
    });
  }
}

void Navigator::retire(Entry entry) {
  Page* page = entry.page.get();
  page->close();
  // The fade's listener below holds this shared entry, and the entry owns the fade, so both stay
  // alive during the fade-out. Resetting the fade in the posted task breaks that cycle.
  auto shared = std::make_shared<Entry>(std::move(entry));
  AnimationController* fade = shared->fade.get();
  auto finish = [this, shared] {
    // finish may run inside the fade's own status listener, so the controller must not be
    // destroyed before that call has returned.
    scheduler_->post([shared] {
      if (shared->page->scene()) shared->page->scene()->removeItem(shared->page.get());
      shared->fade.reset();
      shared->page.reset();
    });
  };
  // A page popped before its fade-in made any progress is still invisible, so there is nothing to
  // fade out.
  if (!fade || fade->value() <= 0) {
    finish();
    return;
  }
  fade->setReverseCurve(fade->curve().flipped());
  fade->addStatusListener([finish](AnimationStatus s) {
    if (s == AnimationStatus::Dismissed) finish();
  });
  fade->reverse();
}

void Navigator::hideCovered() {
  // Pages fully covered by an opaque top page need no painting; they stay alive.
  if (stack_.empty() || stack_.back().page->opacity() < 1.0) return;
  for (std::size_t i = 0; i + 1 < stack_.size(); ++i) stack_[i].page->setVisible(false);
}

void Navigator::setViewSize(QSizeF size) {
  viewSize_ = size;
  // Hidden pages are resized too, so a later pop shows them already laid out for the current
  // canvas.
  for (auto& e : stack_) e.page->setViewSize(size);
}

}  // namespace engine
