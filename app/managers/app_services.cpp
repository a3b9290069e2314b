/*
 * Holds the scheduler, messenger and event bus in a single static shared by the whole process.
 * install must come before scheduler() or eventBus(), which throw a logic_error otherwise;
 * messenger() may return nullptr.
 */
#include "app/managers/app_services.h"

#include <memory>
#include <stdexcept>

#include "engine/events/event_bus.h"

namespace app {

namespace {
struct Installed {
  engine::Scheduler* scheduler = nullptr;
  engine::channel::Messenger* messenger = nullptr;
  std::unique_ptr<engine::EventBus> bus;
};
Installed& installed() {
  static Installed s;
  return s;
}
}  // namespace

void AppServices::install(engine::Scheduler& scheduler, engine::channel::Messenger* messenger) {
  auto& s = installed();
  s.scheduler = &scheduler;
  s.messenger = messenger;
  // Installing again replaces the bus, dropping the previous one. The scheduler is only borrowed
  // and must outlive its use here.
  s.bus = std::make_unique<engine::EventBus>(scheduler);
}

void AppServices::uninstall() {
  auto& s = installed();
  // The bus goes first because it was built on the scheduler.
  s.bus.reset();
  s.scheduler = nullptr;
  s.messenger = nullptr;
}

engine::Scheduler& AppServices::scheduler() {
  if (!installed().scheduler) throw std::logic_error("AppServices: no scheduler installed");
  return *installed().scheduler;
}

engine::EventBus& AppServices::eventBus() {
  if (!installed().bus) throw std::logic_error("AppServices: no event bus installed");
  return *installed().bus;
}

engine::channel::Messenger* AppServices::messenger() {
  return installed().messenger;
}

}  // namespace app
