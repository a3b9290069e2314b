/*
 * Hands one clip to the shared countdown and picks the next route from a flag read only when that
 * countdown ends.
 */
#include "app/pages/main_video.h"

#include "app/state/app_context.h"

#include "app/managers/router_manager.h"
#include "app/untils/my_consts.h"

MainVideo::MainVideo(app::AppContext& context) : MainVideoBase(context, kClips, 0, kTicks) {}

void MainVideo::leadOn() {
  RouterManager::toNamed(MyConsts::isToTopPage() ? QStringLiteral("/topPage")
                                                 : QStringLiteral("/main"));
}
