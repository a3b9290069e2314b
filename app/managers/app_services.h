#pragma once

#include "engine/core/scheduler.h"

namespace engine {
class EventBus;
namespace channel {
class Messenger;
}
}  // namespace engine

namespace app {

/// The engine services the application logic runs on. The host installs the production ones at
/// start; tests install a ManualScheduler (and, where needed, a messenger) per test.
class AppServices {
 public:
  /// Installs `scheduler` (and optionally the channel messenger) and starts a fresh event bus.
  static void install(engine::Scheduler& scheduler,
                      engine::channel::Messenger* messenger = nullptr);
  /// Drops everything installed (tests call it in TearDown).
  static void uninstall();

  static engine::Scheduler& scheduler();
  static engine::EventBus& eventBus();
  /// The messenger of the plug-in channels; nullptr when none is installed.
  static engine::channel::Messenger* messenger();
};

}  // namespace app
