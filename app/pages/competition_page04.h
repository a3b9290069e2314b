#pragma once

#include <array>

#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class FittedBackground;
class BigTopOne;
class MainPageBottomBar;
class SmallTopOne;
class TapArea;
class VideoChannel;

/// The final top-three board ("/top3Page"): the three places of the final on the podium and the
/// four participants of the SS stage beside it. The cards take their participants once, when the
/// board opens. The board fetches the match data every 30 s; after a tap on it every 5 s, each
/// tap restarting the period. The bottom bar stops the refresh until the next tap.
class CompetitionPage04 : public engine::Page {
  Q_OBJECT
 public:
  static constexpr engine::Millis kSlowPeriod{30000};
  static constexpr engine::Millis kFastPeriod{5000};
  static constexpr double kPodiumScale = 0.95;
  static inline const QString kBackground = QStringLiteral("assets/images/bg04.jpg");
  static inline const QString kPodiumPicture = QStringLiteral("assets/images/top3_bg.png");

  explicit CompetitionPage04(app::AppContext& context);
  ~CompetitionPage04() override;

  const std::array<BigTopOne*, 3>& bigCards() const { return big_; }
  const std::array<SmallTopOne*, 4>& smallCards() const { return small_; }
  bool refreshing() const { return timer_.active(); }
  /// The podium row in page coordinates (before its 0.95 scale).
  QRectF podiumRect() const;

  /// One refresh tick: the cards fade out and in, the data are fetched.
  void onTimerTick();
  /// A tap on the background or the podium: the cards fade out and in, and the refresh runs
  /// every 5 s from now on.
  void onTap();
  /// The bottom bar was used: the refresh stops until the next tap.
  void onBottomBarTap();

 protected:
  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;

 private:
  void restartTimer(engine::Millis period);

  FittedBackground* background_;
  TapArea* backgroundTap_;
  TapArea* podium_;
  QGraphicsItem* swiper_;
  VideoChannel* videoChannel_;
  MainPageBottomBar* bottomBar_;
  std::array<BigTopOne*, 3> big_{};
  std::array<SmallTopOne*, 4> small_{};
  engine::Handle timer_;
};
