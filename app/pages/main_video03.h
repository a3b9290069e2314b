#pragma once

#include <QList>
#include <optional>

#include "app/pages/main_video_base.h"

namespace app {
class AppContext;
}  // namespace app

/// The screen of "/video03": the short clip on the way into a participant group's detail or
/// camera page, and on the way back from it to the boards. After 3 ticks: while the boards run
/// (MyConsts::isOnBoards()) it opens "/main" for the group code −1 and "/finalMatch" for any
/// other; otherwise the camera page (camera-timed competitions) or the detail page, with the
/// group code and the participant numbers passed on unchanged.
class MainVideo03 : public MainVideoBase {
  Q_OBJECT
 public:
  static constexpr int kTicks = 3;
  static inline const QStringList kClips = {QStringLiteral("assets/videos/logo2.mov")};

  /// `competitionId` is the group code (−1: positions in the all-participants list); `numbers`
  /// names the participants the next page shows. Either may be absent.
  MainVideo03(app::AppContext& context, std::optional<int> competitionId,
              std::optional<QList<int>> numbers);
  /// Builds the screen from route arguments: [0] int or null, [1] list of int or null.
  static std::unique_ptr<MainVideo03> fromArguments(app::AppContext& context,
                                                    const QVariantList& arguments);

  const std::optional<int>& competitionId() const { return competitionId_; }
  const std::optional<QList<int>>& numbers() const { return numbers_; }

 protected:
  void leadOn() override;

 private:
  std::optional<int> competitionId_;
  std::optional<QList<int>> numbers_;
};
