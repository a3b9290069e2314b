/*
 * Lays out four board buttons in a row and lets the keys 1–4 press them. The buttons are child
 * items of the bar, which watches its scene through an event filter that moves along when the bar
 * changes scene. A key press enters eventFilter, is checked by takesKeys and ends in the matching
 * button's keyPress.
 */
#include "app/pages/bottomBar/main_page_bottom_bar.h"

#include <QGraphicsScene>
#include <QKeyEvent>

#include "app/pages/bottomBar/main_bottom_btn.h"
#include "app/state/app_context.h"
#include "engine/ui/dialog_host.h"

namespace {
struct BottomBarImages {
  const char* a;
  const char* b;
};
constexpr BottomBarImages kBottomBarImages[4] = {
    {"assets/images/btn_01A.png", "assets/images/btn_01B.png"},
    {"assets/images/btn_02A.png", "assets/images/btn_02B.png"},
    {"assets/images/btn_03A.png", "assets/images/btn_03B.png"},
    {"assets/images/btn_04A.png", "assets/images/btn_04B.png"},
};
}  // namespace

MainPageBottomBar::MainPageBottomBar(app::AppContext& context, QGraphicsItem* parent)
    : QGraphicsObject(parent), context_(&context) {
  // 400 / 4 gives a share of 100. A button is 102 wide, so the first one starts at -1 and
  // neighbours overlap by 2.
  const double share = kWidth / double(buttons_.size());
  for (int i = 0; i < int(buttons_.size()); ++i) {
    auto* btn = new MainBottomBtn(context, kBottomBarImages[i].a, kBottomBarImages[i].b, i, this);
    // Each button takes an equal share of the width, aligned to the top.
    btn->setPos(share * i + (share - MainBottomBtn::kWidth) / 2, 0);
    buttons_[std::size_t(i)] = btn;
  }
}

MainPageBottomBar::~MainPageBottomBar() {
  // The QPointer reads null if the scene was destroyed first.
  if (watchedScene_) watchedScene_->removeEventFilter(this);
}

void MainPageBottomBar::setBoardTap(std::function<void()> fn) {
  for (MainBottomBtn* btn : buttons_) btn->setOnPressed(fn);
}

// Bars of several pages can watch the same scene, so only the one inside the current page may
// answer. A context without screens has no page to compare, and being visible is enough.
bool MainPageBottomBar::takesKeys() const {
  if (!scene() || !isVisible()) return false;
  auto& context = *context_;
  if (!context.hasScreens()) return true;
  if (context.dialogs().count() > 0) return false;
  const QGraphicsItem* page = context.navigator().currentPage();
  return page && page->isAncestorOf(this);
}

QVariant MainPageBottomBar::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemSceneHasChanged) {
    // Keys reach the scene whatever item has focus; the bar watches the scene it is on.
    if (watchedScene_) watchedScene_->removeEventFilter(this);
    watchedScene_ = scene();
    if (watchedScene_) watchedScene_->installEventFilter(this);
  }
  return QGraphicsObject::itemChange(change, value);
}

bool MainPageBottomBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QGraphicsObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The digit key codes are consecutive: key 3 gives index 2, and keys outside 1–4 fall outside
  // the range checked next.
  const int index = key->key() - Qt::Key_1;
  if (index < 0 || index >= int(buttons_.size()) || key->isAutoRepeat() || !takesKeys())
    return QGraphicsObject::eventFilter(watched, event);
  buttons_[std::size_t(index)]->keyPress();
  // Stops the event here, so the scene does not handle the key as well.
  return true;
}
