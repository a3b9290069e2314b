#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "engine/core/handle.h"
#include "engine/media/video_player.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class VideoView;

/// Where the transition videos get their players and their random numbers. A VideoMedia put in
/// the application context's slot is used when present (tests); otherwise the players play
/// through Qt Multimedia and the numbers come from the system's random source.
struct VideoMedia {
  std::function<std::unique_ptr<engine::VideoPlayer>()> makePlayer;
  /// A number from 0 to bound − 1, each equally likely.
  std::function<int(int bound)> randomInt;

  /// The media of `context`.
  static VideoMedia of(app::AppContext& context);
};

/// What the three transition videos share: one asset clip played full screen over black, fitted
/// to the width (`_getVideoPlayRatio`), and a countdown of 1100 ms ticks that leads on to the
/// next route when it reaches 0, whatever the clip did. The countdown starts with the screen, not
/// with playback; a clip that cannot be played leaves the screen black. Beneath the next route
/// the clip stays paused; closing the screen releases the player.
class MainVideoBase : public engine::Page {
  Q_OBJECT
 public:
  static constexpr engine::Millis kTick{1100};

  ~MainVideoBase() override;

  /// Ticks left before the screen leads on.
  int countdown() const { return countdown_; }
  /// The clip played (relative asset path) and the random number that chose it.
  const QString& clip() const { return clip_; }
  int randomNum() const { return randomNum_; }
  engine::VideoPlayer* player() const { return player_.get(); }
  VideoView* videoView() const { return view_; }
  /// Where the clip is drawn now, in page coordinates.
  QRectF videoRect() const;

  /// The clip's box on a view of `view` design units for a clip of aspect ratio `r`: the view's
  /// width (the view's height × r for a portrait clip on a view narrower than the clip), the
  /// height following from r; centred, or for a portrait clip centred horizontally and aligned
  /// to the top. The box may be larger than the view.
  static QRectF _getVideoPlayRatio(double r, QSizeF view);

  /// One tick of the countdown.
  void onTick();

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  /// A screen playing `clips[randomNum]` with a countdown of `ticks`.
  MainVideoBase(app::AppContext& context, QStringList clips, int randomNum, int ticks);
  /// Opens the next route; runs once, when the countdown reached 0.
  virtual void leadOn() = 0;

  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;
  /// Beneath the next route the clip stays paused.
  void onCovered() override;

 private:
  void placeVideo();
  void releasePlayer();

  VideoMedia media_;
  QStringList clips_;
  int randomNum_;
  QString clip_;
  int countdown_;
  std::unique_ptr<engine::VideoPlayer> player_;
  VideoView* view_;
  engine::Handle timer_;
  bool ended_ = false;
};
