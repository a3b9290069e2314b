/*
 * Wraps a labelled button face in a tap wrapper and turns a tap into a command on the shared race
 * object. The label alone picks the command, so face and action cannot disagree.
 */
#include "app/pages/parts/cam/cam_btn.h"

#include "app/pages/parts/cam/cam_button_face.h"
#include "app/pages/parts/cam/race_control.h"
#include "app/untils/card_sacle_factory.h"

CamBtn::CamBtn(engine::Scheduler& scheduler, QString label, RaceControl& race,
               QGraphicsItem* parent)
    : QGraphicsObject(parent), label_(std::move(label)), race_(race) {
  wrapper_ = new CardScaleFactory(
      scheduler, QSizeF(CamButtonFace::kWidth, CamButtonFace::kHeight), [this] { onTap(); }, this);
  wrapper_->setChild(new CamButtonFace(label_));
}

QRectF CamBtn::boundingRect() const {
  return QRectF(0, 0, CamButtonFace::kWidth, CamButtonFace::kHeight);
}

void CamBtn::onTap() {
  // The comparison is case-sensitive, and a label matching neither constant makes the tap do
  // nothing.
  if (label_ == kRestart)
    race_.restart();
  else if (label_ == kFinish)
    race_.finish();
}
