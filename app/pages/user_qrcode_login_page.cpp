/*
 * Runs the QR-code sign-in as a chain of service requests, with each answer deciding the next
 * step. Opening the page asks for the permission setting, a granted permission fetches a code, and
 * the code's id is then polled on a timer until one answer settles the attempt. A confirmed login
 * moves on to the login route, while any other final answer shows a dialog whose closing fetches a
 * fresh code. Requests without a usable answer go through one shared retry timer. The attempt
 * counter and the poll timer together decide whether a late poll answer still counts.
 */
#include "app/pages/user_qrcode_login_page.h"

#include "app/state/app_context.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/router_manager.h"
#include "app/managers/service_answer.h"
#include "app/models/qr_login_answer.h"
#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"
#include "app/ui/fonts.h"
#include "app/ui/soft_shadow.h"
#include "app/ui/spinner.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/img_toast_factory.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "app/untils/toast_factory.h"
#include "engine/core/log.h"

namespace {

// Side of the square box; the spinner offset, the picture size, the page layout and qrBoxRect()
// all derive from it.
constexpr double kBoxSize = 200;
constexpr double kBoxRadius = 15;

}  // namespace

// ---- QR-code box -----------------------------------------------------------------------------

/// The white box holding the spinner or the QR-code picture.
class UserQrcodeLoginPage::QrBox : public QGraphicsItem {
 public:
  static constexpr double kSpinnerSize = 40;

  QrBox(const app::ViewKit& kit, QGraphicsItem* parent)
      : QGraphicsItem(parent),
        kit_(kit),
        spinner_(
            new Spinner(kit.scheduler, kSpinnerSize, QColor::fromRgba(kSpinnerColor), 4, this)) {
    // Centres the spinner: (200 - 40) / 2 puts its corner at 80, 80.
    spinner_->setPos((kBoxSize - kSpinnerSize) / 2, (kBoxSize - kSpinnerSize) / 2);
  }

  // The first call creates the picture and later calls only change its address, so one picture
  // item serves every new code. The spinner goes as soon as the address is known, without waiting
  // for the picture to load.
  void showPicture(const QString& url) {
    spinner_->hide();
    if (image_) {
      image_->setUrl(url);
      return;
    }
    // Parented after construction: a picture learns it entered the scene only once it is
    // fully built.
    image_ = new NetwordImg(kit_, url, QSizeF(kBoxSize, kBoxSize));
    // A QR code must never be cropped: the whole picture fits the box.
    image_->setFit(NetwordImg::Fit::Contain);
    image_->setParentItem(this);
  }
  bool spinning() const { return spinner_->isVisible(); }
  NetwordImg* picture() const { return image_; }

  // Qt expects an item to paint inside this rectangle, so it reaches 30 beyond the white box on
  // every side (260 by 260) to take in the soft shadow.
  QRectF boundingRect() const override { return QRectF(-30, -30, kBoxSize + 60, kBoxSize + 60); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, kBoxSize, kBoxSize), kBoxRadius, kBoxRadius);
    // The shadow goes first, so that the white fill covers the part of it under the box.
    paintSoftShadow(*p, box, QColor(0, 0, 0, 26), 15, QPointF(0, 10));
    p->fillPath(box, Qt::white);
  }

 private:
  // Kept because the picture is built only when the first address arrives, long after the
  // constructor.
  app::ViewKit kit_;
  Spinner* spinner_;
  NetwordImg* image_ = nullptr;
};

// ---- UserQrcodeLoginPage ---------------------------------------------------------------------

UserQrcodeLoginPage::UserQrcodeLoginPage(app::AppContext& context) : Page(context.scheduler()) {
  // Created before the box because Qt stacks siblings of equal z value in insertion order, which
  // keeps the box on top.
  backdrop_ = new LoginBackdrop(true, context.settings().ownershipNotice, this);
  box_ = new QrBox(app::ViewKit::of(context), this);
}

UserQrcodeLoginPage::~UserQrcodeLoginPage() = default;

QRectF UserQrcodeLoginPage::qrBoxRect() const {
  return QRectF(box_->pos(), QSizeF(kBoxSize, kBoxSize));
}

bool UserQrcodeLoginPage::showsSpinner() const {
  return box_->spinning();
}

NetwordImg* UserQrcodeLoginPage::qrPicture() const {
  return box_->picture();
}

// The backdrop must get its size before its band is read, since the box is placed from that band:
// centred across it, with its top on the band's top edge. A band centred at x 500 puts the box at
// x 400.
void UserQrcodeLoginPage::onLayout(QSizeF viewSize) {
  backdrop_->setViewSize(viewSize);
  const QRectF band = backdrop_->bandRect();
  box_->setPos(band.center().x() - kBoxSize / 2, band.top());
}

void UserQrcodeLoginPage::onOpen() {
  _getGPLogin();
  scope().after(kUpgradeCheckDelay, [this] { AppForcedUpgradeData::checkUpgradeApp(this); });
}

// A missing configuration is retried, but a configuration that lacks "allowLogin" counts as a
// refusal and shows the card.
void UserQrcodeLoginPage::_getGPLogin() {
  HttpManager::getInstance().post(
      HttpPorts::getConfigAll(), {{QStringLiteral("name"), QStringLiteral("gp_login")}},
      scope().guard([this](const HttpAnswer& answer) {
        const ServiceAnswer reply("_getGPLogin", answer);
        const auto config = reply.config();
        if (!config) return retryLater(&UserQrcodeLoginPage::_getGPLogin);
        const QJsonValue allow = config->value(QStringLiteral("allowLogin"));
        engine::logLine("allowLogin", allow.toVariant().toString());
        // Only the JSON string "1" passes; a numeric 1 fails the isString() test and ends at the
        // card.
        if (allow.isString() && allow.toString() == QLatin1String("1")) {
          getQrcode();
          return;
        }
        MyConsts::showDialog(
            new ToastFactory(scope().scheduler(), kNoPermission, kNoPermissionButton, {}));
      }));
}

void UserQrcodeLoginPage::getQrcode() {
  HttpManager::getInstance().post(
      HttpPorts::loginQrcode(), {{QStringLiteral("login_source"), QStringLiteral("Mac")}},
      scope().guard([this](const HttpAnswer& answer) {
        const ServiceAnswer reply("getQrcode", answer);
        if (reply.noAnswer()) return retryLater(&UserQrcodeLoginPage::getQrcode);
        if (!reply.succeeded()) {
          // The service's own message is shown before the retry, and an empty one raises no toast.
          if (!reply.message().isEmpty()) MyConsts::showOkToast(reply.message());
          return retryLater(&UserQrcodeLoginPage::getQrcode);
        }
        const std::optional<QrLoginCode> code = readQrLoginCode(reply);
        if (!code) {
          engine::logLine("getQrcode error", QStringLiteral("no QR-code address or id"));
          return retryLater(&UserQrcodeLoginPage::getQrcode);
        }
        qrcode_ = code->qrcode;
        id_ = code->id;
        // Bumped together with the new id, so answers to polls of the previous code no longer
        // match.
        ++attempt_;
        box_->showPicture(qrcode_);
        // The old timer is cancelled first, so that only one timer polls, for the newest id.
        pollTimer_.cancel();
        pollTimer_ = scope().every(kPollPeriod, [this] { checkLogin(); });
      }));
}

// Takes the step to repeat as a member pointer, so the permission and QR-code steps share this
// timer. Cancelling the pending retry first keeps at most one scheduled.
void UserQrcodeLoginPage::retryLater(void (UserQrcodeLoginPage::*step)()) {
  retry_.cancel();
  retry_ = scope().after(kRetryDelay, [this, step] { (this->*step)(); });
}

void UserQrcodeLoginPage::checkLogin() {
  if (!id_) return;
  // Copied into the callback, so the answer carries the attempt it was asked for: a poll sent
  // during attempt 1 that returns when attempt_ is 2 is dropped by onPoll().
  const int attempt = attempt_;
  HttpManager::getInstance().post(
      HttpPorts::queryLoginQrcode(), {{QStringLiteral("id"), qint64(*id_)}},
      scope().guard([this, attempt](const HttpAnswer& answer) { onPoll(attempt, answer); }));
}

void UserQrcodeLoginPage::onPoll(int attempt, const HttpAnswer& answer) {
  // Polls overlap; once one of them ended this attempt, the others' answers are stale.
  if (attempt != attempt_ || !pollTimer_.active()) return;
  const QrLoginPoll poll = readQrLoginPoll(ServiceAnswer("checkLogin", answer));
  // The timer keeps running, so the next tick asks again.
  if (poll == QrLoginPoll::Waiting) return;
  // Stopping the timer before acting makes answers still under way fail the active() check above,
  // so one attempt cannot navigate or open the dialog twice.
  pollTimer_.cancel();
  if (poll == QrLoginPoll::Confirmed) {
    RouterManager::toNamed(QStringLiteral("/login"));
    return;
  }
  // The close area is the only way out, so closing always brings a new QR code and polling.
  MyConsts::showDialog(new ImgToastFactory(scope().guard([this] { getQrcode(); })), false);
}
