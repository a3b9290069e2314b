#include "app/pages/parts/cam/cam_btn.h"

#include <QVariant>

#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/pages/parts/cam/cam_button_face.h"
#include "app/pages/parts/cam/cam_sound.h"
#include "app/untils/card_sacle_factory.h"
#include "app/untils/my_consts.h"

CamBtn::CamBtn(QString label, QGraphicsItem* parent)
    : QGraphicsObject(parent), label_(std::move(label)) {
  wrapper_ = new CardScaleFactory(
      QSizeF(CamButtonFace::kWidth, CamButtonFace::kHeight), [this] { onTap(); }, this);
  wrapper_->setChild(new CamButtonFace(label_));
}

QRectF CamBtn::boundingRect() const {
  return QRectF(0, 0, CamButtonFace::kWidth, CamButtonFace::kHeight);
}

void CamBtn::onTap() {
  auto& bus = EventManager::eventBus();
  if (label_ == kRestart) {
    MyConsts::isRaceStarted() = false;
    playCamSound(QStringLiteral("BtnClick"));
    bus.fire(CamControlEvent{ControlType::restart});
    bus.fire(TrackMoveEvent{ControlType::restart});
  } else if (label_ == kFinish) {
    if (MyConsts::isRaceStarted()) {
      MyConsts::showOkToast(kFinishRefused);
      return;
    }
    playCamSound(QStringLiteral("Finish"));
    MyConsts::isOnBoards() = true;
    bus.fire(CamControlEvent{ControlType::finish});
    RouterManager::toNamed(QStringLiteral("/video03"),
                           QVariantList{MyConsts::currentCompetitionId(), QVariant()});
  }
}
