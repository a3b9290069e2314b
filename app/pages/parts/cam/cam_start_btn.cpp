#include "app/pages/parts/cam/cam_start_btn.h"

#include "app/pages/parts/cam/cam_button_face.h"
#include "app/pages/parts/cam/cam_sound.h"
#include "app/state/app_context.h"
#include "app/untils/card_sacle_factory.h"
#include "app/untils/my_consts.h"

CamStartBtn::CamStartBtn(QGraphicsItem* parent)
    : QGraphicsObject(parent), scope_(app::AppContext::current().scheduler()) {
  wrapper_ = new CardScaleFactory(
      QSizeF(CamButtonFace::kWidth, CamButtonFace::kHeight), [this] { onTap(); }, this);
  face_ = new CamButtonFace(label());
  wrapper_->setChild(face_);
  scope_.adopt(EventManager::eventBus().on<CamControlEvent>(
      [this](const CamControlEvent& e) { onCamControl(e.type); }));
}

QRectF CamStartBtn::boundingRect() const {
  return QRectF(0, 0, CamButtonFace::kWidth, CamButtonFace::kHeight);
}

QString CamStartBtn::label() const {
  return running_ ? QStringLiteral("STOP") : QStringLiteral("START");
}

void CamStartBtn::onTap() {
  playCamSound(QStringLiteral("BtnClick"));
  auto& bus = EventManager::eventBus();
  if (!running_) {
    bus.fire(CamControlEvent{ControlType::start});
    MyConsts::isRaceStarted() = true;
    if (!startedOnce_) {
      // The page shows the countdown, which starts the track and the clock.
      startedOnce_ = true;
    } else {
      bus.fire(TrackMoveEvent{ControlType::start});
      MyConsts::isAruco() = true;
    }
  } else {
    bus.fire(CamControlEvent{ControlType::stop});
    bus.fire(TrackMoveEvent{ControlType::stop});
  }
  running_ = !running_;
  redraw();
}

void CamStartBtn::onCamControl(ControlType type) {
  if (type != ControlType::restart) return;
  running_ = false;
  startedOnce_ = false;
  redraw();
}

void CamStartBtn::redraw() {
  face_->setLabel(label());
  face_->setActive(running_);
}
