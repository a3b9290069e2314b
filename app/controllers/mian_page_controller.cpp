#include "app/controllers/mian_page_controller.h"

#include "app/managers/router_manager.h"
#include "app/untils/my_consts.h"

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
    case 2:
    case 3:
      RouterManager::toNamed("/video02");
      break;
    default:
      break;
  }
  selectedIndex.set(index);
}
