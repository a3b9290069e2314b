/*
 * Builds the final's podium board and refreshes it at one of two speeds. The cards and the podium
 * picture are children of podium_, so they are placed in its unscaled coordinates and moved and
 * scaled as one. Ticks and taps both fire UpdateTop3Event, but only a tick fetches. The single
 * timer_ always goes through restartTimer(), which lets a tap switch from the slow to the fast
 * period or revive a refresh the bottom bar stopped.
 */
#include "app/pages/competition_page04.h"

#include "app/state/app_context.h"

#include "app/managers/event_manager.h"
#include "app/models/data_model.h"
#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/parts/matchParts/big_top_one.h"
#include "app/pages/parts/matchParts/small_top_one.h"
#include "app/pages/parts/title_card_swiper.h"
#include "app/pages/parts/video_channel.h"
#include "app/ui/asset_image.h"
#include "app/ui/fitted_background.h"
#include "app/ui/tap_area.h"
#include "app/ui/view_kit.h"
#include "app/untils/my_consts.h"

namespace {
constexpr double kPodiumSideWidth = 350, kPodiumSideHeight = 500;
constexpr double kPodiumMiddleWidth = 1027, kPodiumMiddleHeight = 920;
constexpr double kPodiumRightShift = 80;
// 350 + 1027 + 350 = 1727, the full row width; kPodiumRightShift is not included, so the right
// pair reaches past the middle by that extra amount.
constexpr double kPodiumRowWidth = kPodiumSideWidth + kPodiumMiddleWidth + kPodiumSideWidth;
constexpr double kPodiumSmallGap = 50;
}  // namespace

CompetitionPage04::CompetitionPage04(app::AppContext& context) : Page(context.scheduler()) {
  background_ = new FittedBackground(kBackground, this);
  backgroundTap_ = new TapArea(
      background_->pictureRect().size(), [this] { onTap(); }, this);
  backgroundTap_->setFlag(ItemHasNoContents);

  const app::ViewKit kit = app::ViewKit::of(context);
  swiper_ = new TitleCardSwiper(kit, this);
  videoChannel_ = new VideoChannel(this);

  // The podium row: the SS pairs on the sides, the final's podium in the middle, all standing on
  // the row's bottom edge.
  podium_ = new TapArea(
      QSizeF(kPodiumRowWidth, kPodiumMiddleHeight), [this] { onTap(); }, this);
  // The row itself paints nothing, but its children are still drawn and it still takes taps.
  podium_->setFlag(ItemHasNoContents);
  // Scaling about the centre keeps the row centred; the default origin would pull it toward the
  // top left corner.
  podium_->setTransformOriginPoint(kPodiumRowWidth / 2, kPodiumMiddleHeight / 2);
  podium_->setScale(kPodiumScale);

  const double sideTop = kPodiumMiddleHeight - kPodiumSideHeight;
  // Centres two cards and their gap in the side area, which starts at 920 - 500 = 420. Cards 200
  // high would start at 420 + (500 - 400 - 50) / 2 = 445.
  const double pairTop =
      sideTop + (kPodiumSideHeight - 2 * SmallTopOne::kHeight - kPodiumSmallGap) / 2;
  for (int i = 0; i < 4; ++i) {
    small_[i] = new SmallTopOne(kit, i, podium_);
    // Cards 0 and 1 form the left pair, 2 and 3 the right pair, whose left edge is 350 + 1027 + 80
    // = 1457. The remainder i % 2 picks the upper or lower place.
    const double left = i < 2 ? 0 : kPodiumSideWidth + kPodiumMiddleWidth + kPodiumRightShift;
    small_[i]->setPos(left, pairTop + (i % 2) * (SmallTopOne::kHeight + kPodiumSmallGap));
  }

  const QImage podiumPicture = assetImage(kPodiumPicture);
  if (!podiumPicture.isNull() && podiumPicture.width() > 0) {
    auto* picture = new QGraphicsPixmapItem(QPixmap::fromImage(podiumPicture), podium_);
    picture->setTransformationMode(Qt::SmoothTransformation);
    // Fits the picture to the middle width and stands it on the row's bottom: at 2054 by 1600 the
    // scale is 0.5 and the top lies at 920 - 800 = 120.
    const double scale = kPodiumMiddleWidth / podiumPicture.width();
    picture->setScale(scale);
    picture->setPos(kPodiumSideWidth, kPodiumMiddleHeight - podiumPicture.height() * scale);
  }
  for (int i = 0; i < 3; ++i) big_[i] = new BigTopOne(kit, i, podium_);
  // The first card is centred in the middle part, while the other two keep 20 from its left and
  // right edges and stand lower.
  big_[0]->setPos(kPodiumSideWidth + (kPodiumMiddleWidth - BigTopOne::kWidth) / 2, 170);
  big_[1]->setPos(kPodiumSideWidth + 20, 345);
  big_[2]->setPos(kPodiumSideWidth + kPodiumMiddleWidth - 20 - BigTopOne::kWidth, 470);

  // The selector lies over the podium row's tap area, which would otherwise take its taps.
  videoChannel_->setZValue(1);

  // The bar's buttons and keys only stop the refresh (BottomBarTapEvent): the cards fade for taps
  // on the background or the podium alone.
  bottomBar_ = new MainPageBottomBar(context, this);
  // At the same z as the selector, the bar still lies above it because it was created later.
  bottomBar_->setZValue(1);
}

CompetitionPage04::~CompetitionPage04() = default;

void CompetitionPage04::onOpen() {
  // Nothing is fetched on opening; the first fetch comes with the first tick, after 30 s.
  restartTimer(kSlowPeriod);
  scope().adopt(EventManager::eventBus().on<BottomBarTapEvent>(
      [this](const BottomBarTapEvent&) { onBottomBarTap(); }));
}

void CompetitionPage04::onClose() {
  timer_.cancel();
  for (auto* card : big_) card->close();
  for (auto* card : small_) card->close();
}

void CompetitionPage04::restartTimer(engine::Millis period) {
  // The old timer must end first, so that a change of period never leaves two timers ticking
  // together.
  timer_.cancel();
  timer_ = scope().every(period, [this] { onTimerTick(); });
}

void CompetitionPage04::onTimerTick() {
  // The event goes out before the fetch starts, so the cards' fade does not wait for the answer.
  EventManager::eventBus().fire(UpdateTop3Event{});
  // The cards keep the participants they took on open; the fetch keeps the lists fresh for
  // the other screens.
  DataModel::getCompetitionGetMatch(MyConsts::competitionId(), scope().guard([this] { update(); }));
}

void CompetitionPage04::onTap() {
  EventManager::eventBus().fire(UpdateTop3Event{});
  // A tap does not fetch by itself: the next fetch is due 5 s after the last tap, and taps closer
  // together than that keep postponing it.
  restartTimer(kFastPeriod);
}

void CompetitionPage04::onBottomBarTap() {
  timer_.cancel();
}

QRectF CompetitionPage04::podiumRect() const {
  // The drawn row is smaller than this rectangle: at scale 0.95 the 1727 width shows as about
  // 1641, around the same centre.
  return QRectF(podium_->pos(), QSizeF(kPodiumRowWidth, kPodiumMiddleHeight));
}

void CompetitionPage04::onLayout(QSizeF viewSize) {
  swiper_->setPos(0, 0);
  videoChannel_->setPos(viewSize.width() - 270 - videoChannel_->boundingRect().width(), 180);
  // In a 1920 by 1080 view the unscaled row starts at (96.5, 80).
  podium_->setPos((viewSize.width() - kPodiumRowWidth) / 2,
                  (viewSize.height() - kPodiumMiddleHeight) / 2);
  background_->setViewSize(viewSize);
  const double bgHeight = background_->pictureRect().bottom();
  bottomBar_->setPos(viewSize.width() - MainPageBottomBar::kWidth,
                     bgHeight - MainPageBottomBar::kHeight);
}
