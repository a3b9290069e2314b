#include "app/pages/parts/cam/path_animation.h"

#include <cmath>
#include <utility>

#include "app/models/vos/aruco_vo.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/user_header_only.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"
#include "engine/geometry/svg_path.h"

namespace {

// The gate's number, or none when the label is not a whole decimal number.
std::optional<int> gateNumber(const QString& label) {
  bool ok = false;
  const int n = label.trimmed().toInt(&ok, 10);
  return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

PathAnimation::PathAnimation(const app::ViewKit& kit, std::shared_ptr<UserVo> user,
                             const QPainterPath& path, std::vector<double> trackPoints,
                             QGraphicsItem* parent)
    : QGraphicsObject(parent),
      user_(std::move(user)),
      trackPoints_(std::move(trackPoints)),
      scope_(kit.scheduler),
      controller_(std::make_unique<engine::AnimationController>(scope_.scheduler(), lapDuration())),
      avatar_(new UserHeaderOnly(kit, user_, this)) {
  setPath(path);
  auto& bus = EventManager::eventBus();
  scope_.adopt(bus.on<TrackMoveEvent>([this](const TrackMoveEvent& e) { onTrackMove(e.type); }));
  scope_.adopt(bus.on<ArucoEvent>([this](const ArucoEvent& e) { onAruco(e); }));
  scope_.adopt(bus.on<LapCountedEvent>([this](const LapCountedEvent& e) { onLapCounted(e); }));
  tickSub_ = controller_->addListener([this] { onTick(); });
  statusSub_ = controller_->addStatusListener([this](engine::AnimationStatus s) { onStatus(s); });
}

PathAnimation::~PathAnimation() {
  tickSub_.cancel();
  statusSub_.cancel();
  scope_.close();
  controller_.reset();
}

engine::Millis PathAnimation::lapDuration() const {
  return kPerPoint * pointCount();
}

void PathAnimation::setPath(const QPainterPath& path) {
  contour_ = engine::firstContour(path);
  length_ = contour_.length();
  placeAvatar();
}

std::optional<QPointF> PathAnimation::avatarPos() const {
  if (contour_.elementCount() == 0) return std::nullopt;
  const double percent = length_ > 0 ? contour_.percentAtLength(length_ * value()) : 0;
  return contour_.pointAtPercent(percent) - QPointF(kAvatarHalf, kAvatarHalf);
}

void PathAnimation::placeAvatar() {
  const auto pos = avatarPos();
  avatar_->setVisible(pos.has_value());
  if (pos) avatar_->setPos(*pos);
}

void PathAnimation::updateProgress() {
  if (user_) user_->raceTime = user_->lapNum + value();
}

void PathAnimation::onTick() {
  updateProgress();
  placeAvatar();
  // Waiting rule: the avatar runs only up to the next gate's point. Only a running controller is
  // held, and only on its way forward (the return to the start after a restart is not held).
  // The jump that holds it notifies once more, when it is already at rest.
  if (fastForwarding_ || !controller_->isAnimating() || pointCount() == 0) return;
  if (controller_->status() != engine::AnimationStatus::Forward) return;
  if (currentIndex_ >= pointCount()) currentIndex_ = pointCount() - 1;
  const double point = trackPoints_[std::size_t(currentIndex_)];
  if (value() >= point)
    controller_->animateTo(point, engine::Millis(0), engine::curves::easeInOutSine());
}

void PathAnimation::onStatus(engine::AnimationStatus status) {
  if (status != engine::AnimationStatus::Completed || value() != 1.0) return;
  // The end of the lap on the map is only a picture: laps are counted at start/finish passages.
  controller_->reset();
  currentIndex_ = 0;
}

void PathAnimation::onLapCounted(const LapCountedEvent& event) {
  if (!user_ || event.user != user_ || pointCount() == 0) return;
  laps_ = event.lap;
  updateProgress();
  // The pilot crossed the finish line: the mark runs to the end of the lap.
  _fastForward(pointCount());
}

void PathAnimation::onAruco(const ArucoEvent& event) {
  const int n = pointCount();
  if (!event.aruco || !user_ || event.user != user_ || n == 0) return;
  if (laps_ >= MyConsts::lapCount()) return;
  const auto gate = gateNumber(event.aruco->gate);
  if (!gate || *gate < 1 || *gate > n) return;
  update();
  scope_.after(kRedrawAgain, [this] { update(); });
  if (*gate == 1) {
    const bool running = controller_->isAnimating();
    if (!running && currentIndex_ == 0) {
      currentIndex_ = 1;
      controller_->forward();
    } else if (running && currentIndex_ <= 1) {
      // Gate "1" still in view just after the start: back to the start gate.
      _fastForward(1);
    }
    // Later start/finish passages move the mark when they count a lap (LapCountedEvent).
    return;
  }
  if (*gate <= n - 1) _fastForward(*gate);
}

void PathAnimation::_fastForward(int k) {
  if (fastForwarding_) {
    // One jump at a time: the latest gate is where the mark goes once this one lands.
    pendingJump_ = k;
    return;
  }
  const int n = pointCount();
  currentIndex_ = k;
  fastForwarding_ = true;
  // A jump to the end of the lap was counted at the crossing; the lap end does not count it again.
  jumpTarget_ = k < n ? trackPoints_[std::size_t(k - 1)] : 1.0;
  engine::logText(QStringLiteral("_fastForward currentIndex: %1==%2=true").arg(k).arg(jumpTarget_));
  if (controller_->isAnimating()) controller_->stop();
  controller_->animateTo(jumpTarget_, kJump, engine::curves::easeInOutSine(), [this, n] {
    if (currentIndex_ == n) currentIndex_ = 0;
    fastForwarding_ = false;
    if (const int next = std::exchange(pendingJump_, 0); next > 0) {
      _fastForward(next);
      return;
    }
    controller_->forward();
  });
}

void PathAnimation::onTrackMove(ControlType type) {
  switch (type) {
    case ControlType::start:
      // A jump under way runs on by itself when it lands.
      if (currentIndex_ == 0 || fastForwarding_) return;
      engine::logText(
          QStringLiteral("开始动画 currentIndex: %1====%2").arg(currentIndex_).arg(value()));
      controller_->forward();
      break;
    case ControlType::stop:
      controller_->stop();
      // A jump cut short would otherwise leave every later gate ignored.
      fastForwarding_ = false;
      pendingJump_ = 0;
      break;
    case ControlType::restart:
      fastForwarding_ = false;
      pendingJump_ = 0;
      currentIndex_ = 0;
      laps_ = 0;
      if (user_) {
        user_->lapNum = 0;
        user_->raceTime = 0;
      }
      engine::logText(QStringLiteral("currentIndex: 回归===="));
      controller_->animateTo(0, kJump, engine::curves::easeInOutSine(), [this] {
        engine::logText(QStringLiteral("currentIndex: 回归====完成"));
        controller_->stop();
      });
      break;
    case ControlType::finish:
      break;
  }
}
