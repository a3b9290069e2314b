#pragma once

#include <memory>

#include "app/pages/main_video_base.h"

namespace app {
class AppContext;
}  // namespace app

class MainPageController;

/// The screen of "/video02": one of three cut clips, drawn at random on open, before the board
/// the bottom bar selected. After 6 ticks it opens that board's route.
class MainVideo02 : public MainVideoBase {
  Q_OBJECT
 public:
  static constexpr int kTicks = 6;
  static inline const QStringList kClips = {QStringLiteral("assets/videos/cutTo1.mov"),
                                            QStringLiteral("assets/videos/cutTo2.mov"),
                                            QStringLiteral("assets/videos/cutTo3.mov")};

  /// `randomNum` (0–2) picks the clip.
  MainVideo02(app::AppContext& context, int randomNum);

  /// The route that board index `index` leads to; empty for an unknown index.
  static QString routeForBoard(int index);

 protected:
  void leadOn() override;

 private:
  std::shared_ptr<MainPageController> controller_;
};
