#pragma once

#include <memory>

namespace engine {
class ImageLoader;
class Scheduler;
}  // namespace engine

namespace app {

class AppContext;

/// What view items take from the running application, handed down by the screen that builds
/// them: the scheduler their animations and spinners run on, and the loader their network
/// pictures come through (one memory and disk cache for every screen).
struct ViewKit {
  engine::Scheduler& scheduler;
  std::shared_ptr<engine::ImageLoader> images;

  /// The kit of `context`: its scheduler and its image loader (made now if it was not yet).
  static ViewKit of(AppContext& context);
};

}  // namespace app
