/*
 * Turns the board index held by the shared controller into a route once the countdown ends, so a
 * choice made while the clip plays still counts.
 */
#include "app/pages/main_video02.h"

#include "app/controllers/mian_page_controller.h"
#include "app/managers/router_manager.h"
#include "app/state/app_context.h"
#include "engine/core/log.h"

MainVideo02::MainVideo02(app::AppContext& context, int randomNum)
    : MainVideoBase(context, kClips, randomNum, kTicks),
      controller_(MainPageController::of(context)) {}

QString MainVideo02::routeForBoard(int index) {
  switch (index) {
    case 0:
      return QStringLiteral("/main");
    case 1:
      return QStringLiteral("/topPage");
    case 2:
      return QStringLiteral("/finalMatch");
    case 3:
      return QStringLiteral("/top3Page");
    default:
      return {};
  }
}

void MainVideo02::leadOn() {
  const int index = controller_ ? controller_->selectedIndex.get() : 0;
  const QString route = routeForBoard(index);
  // leadOn runs once, so an unknown index leaves this screen open with its clip paused.
  if (route.isEmpty()) {
    engine::logLine("video02 no board", QString::number(index));
    return;
  }
  RouterManager::toNamed(route);
}
