/*
 * Names race-control actions as text and looks up the current context's event bus on each call.
 */
#include "app/managers/event_manager.h"

#include "app/state/app_context.h"

QString controlTypeToString(ControlType type) {
  switch (type) {
    case ControlType::start:
      return "ControlType.start";
    case ControlType::stop:
      return "ControlType.stop";
    case ControlType::restart:
      return "ControlType.restart";
    case ControlType::finish:
      return "ControlType.finish";
  }
  // Reached only by a value outside the four enumerators.
  return "ControlType.unknown";
}

engine::EventBus& EventManager::eventBus() {
  return app::AppContext::current().eventBus();
}
