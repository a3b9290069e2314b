/*
 * Keeps one controller per application context and, on a board change, opens the transition route
 * before storing the new index.
 */
#include "app/controllers/mian_page_controller.h"

#include "app/managers/router_manager.h"
#include "app/state/app_context.h"
#include "app/untils/my_consts.h"

std::shared_ptr<MainPageController> MainPageController::of(app::AppContext& context) {
  auto& slot = context.mainPageControllerSlot();
  if (!slot) slot = std::make_shared<MainPageController>();
  return slot;
}

void MainPageController::selectIndexBottomBar(int index) {
  if (index == selectedIndex.get()) return;
  switch (index) {
    case 0:
      RouterManager::toNamed("/video");
      MyConsts::isToTopPage() = false;
      break;
    case 1:
      RouterManager::toNamed("/video");
      MyConsts::isToTopPage() = true;
      break;
    // Both boards share one route and leave isToTopPage as it was.
    case 2:
    case 3:
      RouterManager::toNamed("/video02");
      break;
    // Other indexes open no route but are still stored below.
    default:
      break;
  }
  selectedIndex.set(index);
}
