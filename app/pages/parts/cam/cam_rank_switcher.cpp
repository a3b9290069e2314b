/*
 * Keeps a header per pilot over the slot of the pilot's current place. Control events start and
 * stop a periodic update, lap events collect the order of finishing, and each update passes both
 * pilots and finishers to `rankPlaces`, then slides the headers whose slot changed. Headers,
 * slides and places share one index, the pilot's lane, while the slots are keyed by place, counted
 * from 1.
 */
#include "app/pages/parts/cam/cam_rank_switcher.h"

#include <QPainter>
#include <algorithm>

#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/contol_user_header.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/rank_places.h"
#include "app/ui/asset_image.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {

QString placesText(const std::vector<int>& places) {
  QStringList parts;
  for (int p : places) parts << QString::number(p);
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

CamRankSwitcher::CamRankSwitcher(const app::ViewKit& kit,
                                 std::vector<std::shared_ptr<UserVo>> pilots, QGraphicsItem* parent)
    : QGraphicsObject(parent), pilots_(std::move(pilots)), scope_(kit.scheduler) {
  // Any number of pilots other than three gets the two-slot layout.
  const bool three = pilots_.size() == 3;
  rankOrder_ = three ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2};
  slots_ = three ? std::map<int, double>{{1, 20}, {2, 205}, {3, 385}}
                 : std::map<int, double>{{1, 90}, {2, 320}};
  for (std::size_t lane = 0; lane < pilots_.size(); ++lane) {
    auto* header = new ContolUserHeader(kit, pilots_[lane], this);
    // Lanes beyond the initial order get the pilot count as their place. With four pilots, lanes 2
    // and 3 get place 4, which has no slot, so `slotX` puts them at the last one, 320.
    const int place = lane < rankOrder_.size() ? rankOrder_[lane] : int(pilots_.size());
    header->setPos(slotX(place), 0);
    headers_.push_back(header);
    // Running slides hold references into this vector, so it must not grow or shrink after
    // construction.
    slides_.emplace_back();
  }
  auto& bus = EventManager::eventBus();
  scope_.adopt(bus.on<CamControlEvent>([this](const CamControlEvent& e) { onCamControl(e.type); }));
  scope_.adopt(bus.on<LapCountedEvent>([this](const LapCountedEvent& e) { onLapCounted(e); }));
}

// The timer and the subscriptions call back into this object, so they are ended before its members
// go.
CamRankSwitcher::~CamRankSwitcher() {
  timer_.cancel();
  scope_.close();
}

double CamRankSwitcher::slotX(int place) const {
  const auto it = slots_.find(place);
  return it != slots_.end() ? it->second : slots_.rbegin()->second;
}

void CamRankSwitcher::onCamControl(ControlType type) {
  if (type == ControlType::start) {
    // Cancelling first keeps a second start from leaving two timers running.
    timer_.cancel();
    timer_ = scope_.every(kUpdate, [this] { updateRanks(); });
  } else if (type == ControlType::stop) {
    timer_.cancel();
  } else if (type == ControlType::restart) {
    // Only the finishers are forgotten; the headers move at the next update.
    finishOrder_.clear();
  }
}

void CamRankSwitcher::onLapCounted(const LapCountedEvent& event) {
  // With a target of 3, laps 1 and 2 are ignored and lap 3 enters the pilot. Later laps find the
  // pilot already listed, so the first arrival fixes the order. Pilots are matched by address.
  if (!event.user || event.lap < event.lapTarget) return;
  if (std::find(finishOrder_.begin(), finishOrder_.end(), event.user.get()) == finishOrder_.end())
    finishOrder_.push_back(event.user.get());
}

void CamRankSwitcher::updateRanks() {
  std::vector<int> places = rankPlaces(pilots_, finishOrder_);
  // Twice a second during a race: standard output only, never the day's log file.
  engine::logFrequent("rankOrder=====for===" + QStringLiteral("=======") + placesText(places));
  rankOrder_ = std::move(places);
  engine::logFrequent("rankOrder====" + QStringLiteral("=======") + placesText(rankOrder_));
  // The places are read by lane: {2, 1} sends lane 0 to the second slot and lane 1 to the first.
  for (std::size_t lane = 0; lane < headers_.size() && lane < rankOrder_.size(); ++lane)
    slideTo(lane, slotX(rankOrder_[lane]));
  update();
}

void CamRankSwitcher::slideTo(std::size_t lane, double x) {
  ContolUserHeader* header = headers_[lane];
  Slide& slide = slides_[lane];
  // Once a slide exists, its target is compared rather than the current position. Otherwise an
  // update arriving in mid-slide would restart the animation towards the same slot.
  if (slide.controller ? slide.to == x : header->x() == x) return;
  // Starting from the present position lets a header change direction in mid-slide without a jump.
  slide.from = header->x();
  slide.to = x;
  // The listener reads `slide.controller`, so it is detached before that controller is replaced.
  slide.tick.cancel();
  slide.controller = std::make_unique<engine::AnimationController>(scope_.scheduler(), kSlide);
  slide.controller->setCurve(engine::curves::easeInOut());
  slide.tick = slide.controller->addListener([header, &slide] {
    // From 90 to 320, a curved value of 0.5 gives x = 205.
    header->setX(slide.from + (slide.to - slide.from) * slide.controller->curvedValue());
  });
  slide.controller->forward();
}

QStringList CamRankSwitcher::placePictures() const {
  QStringList pictures = {QStringLiteral("assets/images/cam_one.png"),
                          QStringLiteral("assets/images/cam_two.png")};
  if (pilots_.size() == 3)
    pictures << (MyConsts::currentCompetitionId() == -1
                     ? QStringLiteral("assets/images/cam_three_num.png")
                     : QStringLiteral("assets/images/cam_three.png"));
  return pictures;
}

QRectF CamRankSwitcher::boundingRect() const {
  return QRectF(0, 0, kWidth, kStackHeight + 40);
}

void CamRankSwitcher::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QStringList pictures = placePictures();
  const int n = int(pictures.size());
  const double rowWidth = kWidth - 2 * kPlaceInset;
  // Three pictures spread to the edges; two spaced evenly.
  const double gap =
      n == 3 ? (rowWidth - n * kPlaceWidth) / (n - 1) : (rowWidth - n * kPlaceWidth) / (n + 1);
  double x = kPlaceInset + (n == 3 ? 0 : gap);
  for (const QString& name : pictures) {
    const QImage image = assetImage(name);
    if (!image.isNull()) {
      const double h = kPlaceWidth * image.height() / image.width();
      painter->drawImage(QRectF(x, kStackHeight, kPlaceWidth, h), image);
    }
    // The position advances even when a picture failed to load, so the others keep their places.
    x += kPlaceWidth + gap;
  }
}
