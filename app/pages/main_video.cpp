#include "app/pages/main_video.h"

#include "app/managers/router_manager.h"
#include "app/untils/my_consts.h"

MainVideo::MainVideo(engine::Scheduler& scheduler) : MainVideoBase(scheduler, kClips, 0, kTicks) {}

void MainVideo::leadOn() {
  RouterManager::toNamed(MyConsts::isToTopPage() ? QStringLiteral("/topPage")
                                                 : QStringLiteral("/main"));
}
