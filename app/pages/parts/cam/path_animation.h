#pragma once

#include <QGraphicsObject>
#include <QPainterPath>
#include <memory>
#include <optional>
#include <vector>

#include "app/managers/event_manager.h"
#include "app/ui/view_kit.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

class UserHeaderOnly;
class UserVo;

/// One pilot's avatar on the track map: it shows progress and follows the counted passages; it
/// never counts a lap.
///
/// The controller runs 0 → 1 over one lap (N track points × 1.5 s). The avatar runs ahead only up
/// to the next gate's point and waits there (the waiting rule) until the pilot's camera passes
/// that gate or a later one (ArucoEvent, once per passage), which jumps it there in 300 ms and
/// lets it run on; a jump asked for while one is under way follows when it lands. A counted lap
/// (LapCountedEvent) runs it to the end of the lap; reaching 1.0 without one (a crash after the
/// last gate) only brings it back to the start. Once the lap target is reached, gate events are
/// ignored until a restart. The pilot's `raceTime` is kept at `lapNum` + the lap fraction for the
/// ranking.
class PathAnimation : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr engine::Millis kPerPoint{1500};
  static constexpr engine::Millis kJump{300};
  static constexpr engine::Millis kRedrawAgain{3000};
  static constexpr double kAvatarHalf = 28;

  /// Follows `path` (its first contour) with the competition's track points.
  PathAnimation(const app::ViewKit& kit, std::shared_ptr<UserVo> user, const QPainterPath& path,
                std::vector<double> trackPoints, QGraphicsItem* parent = nullptr);
  ~PathAnimation() override;

  // Rules.
  void onAruco(const ArucoEvent& event);
  void onLapCounted(const struct LapCountedEvent& event);
  void onTrackMove(ControlType type);
  /// Measures a new path.
  void setPath(const QPainterPath& path);

  double value() const { return controller_->value(); }
  bool running() const { return controller_->isAnimating(); }
  int currentIndex() const { return currentIndex_; }
  int laps() const { return laps_; }
  bool fastForwarding() const { return fastForwarding_; }
  engine::Millis lapDuration() const;
  /// Top-left corner of the avatar on the map; none when the path has no contour.
  std::optional<QPointF> avatarPos() const;
  UserHeaderOnly* avatar() const { return avatar_; }
  const std::shared_ptr<UserVo>& user() const { return user_; }

  QRectF boundingRect() const override { return QRectF(); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  void onTick();
  void onStatus(engine::AnimationStatus status);
  void _fastForward(int k);
  void updateProgress();
  void placeAvatar();
  int pointCount() const { return int(trackPoints_.size()); }

  std::shared_ptr<UserVo> user_;
  QPainterPath contour_;
  double length_ = 0;
  std::vector<double> trackPoints_;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> controller_;
  engine::Handle tickSub_, statusSub_;
  UserHeaderOnly* avatar_;
  int currentIndex_ = 0;
  bool fastForwarding_ = false;
  int pendingJump_ = 0;  // the gate to jump to once the jump under way lands (0: none)
  double jumpTarget_ = 0;
  int laps_ = 0;
};
