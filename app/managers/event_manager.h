#pragma once

#include <QString>
#include <memory>

#include "engine/events/event_bus.h"

class UserVo;
class ArucoVo;

/// The four race-control actions, in this order.
enum class ControlType { start, stop, restart, finish };

/// "ControlType." followed by the value's name.
QString controlTypeToString(ControlType type);

/// The all-participants board moved to page `page`.
struct AllUsersPageChangeEvent {
  int page = 0;
};
/// A camera view saw the marker of a known gate.
struct ArucoEvent {
  std::shared_ptr<const ArucoVo> aruco;
  std::shared_ptr<UserVo> user;
};
/// A bottom-bar button (or a participant row of the all-participants board) was tapped.
struct BottomBarTapEvent {};
/// A race-control button was used.
struct CamControlEvent {
  ControlType type = ControlType::start;
};
/// The track animations and the race clock start, stop or restart.
struct TrackMoveEvent {
  ControlType type = ControlType::start;
};
/// The detail page is about to refresh the match data.
struct UpdateGroupMatchEvent {};
/// A stage list changed length, or the group board asks its rows to refresh.
struct UpdateMatchUsersDataEvent {};
/// The final top-three board is about to refresh the match data.
struct UpdateTop3Event {};
/// The top list changed, or the top board asks its rows to refresh.
struct UpdateTopUsersDataEvent {};

/// Holder of the one application-wide event bus.
class EventManager {
 public:
  /// The bus of the current application context.
  static engine::EventBus& eventBus();
};
