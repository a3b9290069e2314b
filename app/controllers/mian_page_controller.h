#pragma once

#include <memory>

#include "engine/ui/observable.h"

namespace app {
class AppContext;
}

/// Remembers which board of the bottom bar is selected (0 all participants, 1 top ranking, 2 group
/// matches, 3 final top three) and starts the transition video that leads to it.
class MainPageController {
 public:
  /// The one of `context`, made on first use.
  static std::shared_ptr<MainPageController> of(app::AppContext& context);

  engine::Observable<int> selectedIndex{0};

  /// Selects board `index`; nothing when it is already selected.
  void selectIndexBottomBar(int index);
};
