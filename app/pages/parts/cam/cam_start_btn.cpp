/*
 * Presents the race's running state as a START/STOP button. A tap only forwards to the race; the
 * face changes when the race reports back through its change callback, so the button keeps no
 * state of its own.
 */
#include "app/pages/parts/cam/cam_start_btn.h"

#include "app/pages/parts/cam/cam_button_face.h"
#include "app/pages/parts/cam/race_control.h"
#include "app/untils/card_sacle_factory.h"

CamStartBtn::CamStartBtn(engine::Scheduler& scheduler, RaceControl& race, QGraphicsItem* parent)
    : QGraphicsObject(parent), race_(race) {
  wrapper_ = new CardScaleFactory(
      scheduler, QSizeF(CamButtonFace::kWidth, CamButtonFace::kHeight), [this] { onTap(); }, this);
  face_ = new CamButtonFace(label());
  wrapper_->setChild(face_);
  // Registered last, because `redraw` needs the face to exist.
  race_.setOnChanged([this] { redraw(); });
}

CamStartBtn::~CamStartBtn() {
  // The callback captures this button, so it must be cleared while the race is still alive.
  race_.setOnChanged(nullptr);
}

QRectF CamStartBtn::boundingRect() const {
  return QRectF(0, 0, CamButtonFace::kWidth, CamButtonFace::kHeight);
}

bool CamStartBtn::running() const {
  return race_.running();
}

bool CamStartBtn::startedOnce() const {
  return race_.startedOnce();
}

QString CamStartBtn::label() const {
  return running() ? QStringLiteral("STOP") : QStringLiteral("START");
}

void CamStartBtn::onTap() {
  race_.startOrStop();
}

void CamStartBtn::redraw() {
  face_->setLabel(label());
  face_->setActive(running());
}
