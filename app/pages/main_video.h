#pragma once

#include "app/pages/main_video_base.h"

namespace app {
class AppContext;
}  // namespace app

/// The screen of "/video": the logo clip before the all-participants board or the top board.
/// After 6 ticks it opens "/topPage" when MyConsts::isToTopPage() is true, otherwise "/main".
class MainVideo : public MainVideoBase {
  Q_OBJECT
 public:
  static constexpr int kTicks = 6;
  static inline const QStringList kClips = {QStringLiteral("assets/videos/logo.mov")};

  explicit MainVideo(app::AppContext& context);

 protected:
  void leadOn() override;
};
