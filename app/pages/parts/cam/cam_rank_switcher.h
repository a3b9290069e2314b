#pragma once

#include <QGraphicsObject>
#include <map>
#include <memory>
#include <vector>

#include "app/managers/event_manager.h"
#include "app/ui/view_kit.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

class ContolUserHeader;
class UserVo;
struct LapCountedEvent;

/// The live ranking in the control panel: each pilot's header stands over the slot of its place
/// and slides to a new slot in 500 ms when its place changes; the place pictures sit below. From a
/// start it re-sorts every 500 ms (one update timer at most); a stop pauses it; restart and finish
/// leave it running.
class CamRankSwitcher : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr engine::Millis kUpdate{500};
  static constexpr engine::Millis kSlide{500};
  static constexpr double kWidth = 522;
  static constexpr double kStackHeight = 155;
  static constexpr double kPlaceWidth = 82;
  static constexpr double kPlaceInset = 30;

  CamRankSwitcher(const app::ViewKit& kit, std::vector<std::shared_ptr<UserVo>> pilots,
                  QGraphicsItem* parent = nullptr);
  ~CamRankSwitcher() override;

  // Rules.
  void onCamControl(ControlType type);
  void onLapCounted(const LapCountedEvent& event);
  void updateRanks();

  const std::vector<int>& rankOrder() const { return rankOrder_; }
  /// Horizontal offset of place `place`'s slot.
  double slotX(int place) const;
  bool updating() const { return timer_.active(); }
  /// The header of the pilot in lane `lane`.
  ContolUserHeader* header(int lane) const { return headers_.at(std::size_t(lane)); }
  /// The place pictures, left to right.
  QStringList placePictures() const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  struct Slide {
    std::unique_ptr<engine::AnimationController> controller;
    engine::Handle tick;
    double from = 0;
    double to = 0;
  };
  void slideTo(std::size_t lane, double x);

  std::vector<std::shared_ptr<UserVo>> pilots_;
  std::vector<int> rankOrder_;
  std::map<int, double> slots_;
  std::vector<const UserVo*> finishOrder_;
  std::vector<ContolUserHeader*> headers_;
  std::vector<Slide> slides_;
  engine::Scope scope_;
  engine::Handle timer_;
};
