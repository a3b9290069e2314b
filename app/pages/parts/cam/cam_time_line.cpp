/*
 * Drives a RaceClock from two bus events and draws its reading. Starting marks the clock and
 * begins a repeating tick that reformats the elapsed time, asking for a repaint only when the text
 * differs. Pausing stops clock and tick together; resetting also clears the flag that lets a
 * control event resume.
 */
#include "app/pages/parts/cam/cam_time_line.h"

#include <QPainter>

#include "app/pages/parts/cam/race_text.h"
#include "app/ui/scaled_asset.h"
#include "engine/core/log.h"

CamTimeLine::CamTimeLine(engine::Scheduler& scheduler, std::shared_ptr<RaceClock> clock,
                         QGraphicsItem* parent)
    : QGraphicsObject(parent), clock_(std::move(clock)), scope_(scheduler) {
  // Subscribes once the first frame is drawn, as the view does when it appears.
  scope_.post([this] {
    auto& bus = EventManager::eventBus();
    scope_.adopt(
        bus.on<CamControlEvent>([this](const CamControlEvent& e) { onCamControl(e.type); }));
    scope_.adopt(bus.on<TrackMoveEvent>([this](const TrackMoveEvent& e) { onTrackMove(e.type); }));
  });
}

void CamTimeLine::onTrackMove(ControlType type) {
  // Deferred through the scope; start() checks the clock when it finally runs, so two queued
  // starts begin it once.
  if (type == ControlType::start) scope_.post([this] { start(); });
}

void CamTimeLine::onCamControl(ControlType type) {
  switch (type) {
    case ControlType::start:
      if (hasTimer_) start();
      break;
    case ControlType::stop:
      pause();
      break;
    case ControlType::restart:
      reset();
      break;
    case ControlType::finish:
      break;
  }
}

void CamTimeLine::start() {
  // A running clock is left alone, so a repeated start neither moves its start instant nor
  // replaces the tick.
  if (clock_->running()) return;
  clock_->start(scope_.scheduler().steadyNow());
  hasTimer_ = true;
  timer_.cancel();
  timer_ = scope_.every(kTick, [this] { tick(); });
}

void CamTimeLine::pause() {
  if (!clock_->running()) return;
  clock_->pause(scope_.scheduler().steadyNow());
  timer_.cancel();
}

void CamTimeLine::reset() {
  timer_.cancel();
  clock_->reset();
  hasTimer_ = false;
  if (text_ != QStringLiteral("00:00:000")) {
    text_ = QStringLiteral("00:00:000");
    update();
  }
}

void CamTimeLine::tick() {
  // Time is read from the clock, not added up per tick, so a late tick does not make the display
  // drift.
  const QString text = RaceClock::format(clock_->elapsed(scope_.scheduler().steadyNow()));
  if (text == text_) return;
  engine::logFrequent(QStringLiteral("newFormattedTime: %1======%2").arg(text).arg(kTick.count()));
  text_ = text;
  ++textChanges_;
  update();
}

void CamTimeLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // The frame picture has the clock's aspect: covering it is scaling it.
  drawScaledAsset(*painter, QStringLiteral("assets/images/cam_time_frame.png"), boundingRect());
  drawRaceText(*painter, boundingRect(), text_);
}
