#pragma once

#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class CompetitionPage01;

/// The screen of "/main": the all-participants board over black. Opening it preloads the sound
/// effects one after another (the screen shows at once); closing it leaves them loaded for the
/// screens that play them.
class MainPage : public engine::Page {
  Q_OBJECT
 public:
  explicit MainPage(app::AppContext& context);

  CompetitionPage01* board() const { return board_; }
  /// Loads the six effects in their order, each once the previous one loaded; stops at the first
  /// that fails.
  void soundsPreload();

 protected:
  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;

 private:
  CompetitionPage01* board_;
};
