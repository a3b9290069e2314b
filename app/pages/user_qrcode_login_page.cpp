#include "app/pages/user_qrcode_login_page.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/router_manager.h"
#include "app/pages/parts/asset_image.h"
#include "app/pages/parts/cover_image.h"
#include "app/pages/parts/soft_shadow.h"
#include "app/pages/parts/spinner.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/fonts.h"
#include "app/untils/img_toast_factory.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "app/untils/toast_factory.h"
#include "engine/core/log.h"

namespace {

constexpr double kLogoWidth = 310;
constexpr double kLogoGap = 60;
constexpr double kBandGap = 60;
constexpr double kHintGap = 40;
constexpr double kCornerInset = 30;
constexpr double kTopIconsShare = 0.3;
constexpr double kBoxSize = 200;
constexpr double kBoxRadius = 15;

double textHeight(const QFont& font, const QString& text) {
  return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1920, 1e5), Qt::AlignHCenter, text).height();
}

// The "data" of a configuration answer is a JSON text; nothing when it is not an object.
std::optional<QJsonObject> configData(const QJsonObject& answer) {
  const QJsonValue data = answer.value(QStringLiteral("data"));
  if (!data.isString()) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8());
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

bool succeeded(const std::optional<QJsonObject>& answer) {
  if (!answer) return false;
  const QJsonValue code = answer->value(QStringLiteral("code"));
  return code.isDouble() && code.toDouble() == 200;
}

}  // namespace

// ---- LoginBackdrop ---------------------------------------------------------------------------

LoginBackdrop::LoginBackdrop(bool hintVisible, QGraphicsItem* parent)
    : QGraphicsItem(parent),
      hintVisible_(hintVisible),
      background_(assetImage(QStringLiteral("assets/images/login_bg.jpg"))),
      logo_(assetImage(QStringLiteral("assets/images/login_icon.png"))),
      topIconsImage_(assetImage(QStringLiteral("assets/images/login_top_icons.png"))),
      titleFont_(appFont("HarmonyOS Sans SC", 36, 400)),
      noticeFont_(appFont("HarmonyOS Sans SC", 30, 400)),
      hintFont_(appFont("HarmonyOS Sans SC", 28, 400)) {
  layout();
}

void LoginBackdrop::setViewSize(QSizeF size) {
  prepareGeometryChange();
  size_ = size;
  layout();
}

void LoginBackdrop::layout() {
  const double logoHeight =
      logo_.isNull() ? kLogoWidth * 0.4 : kLogoWidth * logo_.height() / logo_.width();
  const double titleH = textHeight(titleFont_, kTitle);
  const double noticeH = textHeight(noticeFont_, ownershipNotice);
  const double hintH = textHeight(hintFont_, kHint);
  const double column =
      logoHeight + kLogoGap + titleH + noticeH + kBandGap + kBandHeight + kHintGap + hintH;
  const double w = size_.width();
  double y = (size_.height() - column) / 2;
  logoRect_ = QRectF((w - kLogoWidth) / 2, y, kLogoWidth, logoHeight);
  y += logoHeight + kLogoGap;
  title_ = QRectF(0, y, w, titleH);
  y += titleH;
  notice_ = QRectF(0, y, w, noticeH);
  y += noticeH + kBandGap;
  band_ = QRectF(0, y, w, kBandHeight);
  y += kBandHeight + kHintGap;
  hint_ = QRectF(0, y, w, hintH);

  const double iconsWidth = w * kTopIconsShare;
  const double iconsHeight =
      topIconsImage_.isNull() ? 0 : iconsWidth * topIconsImage_.height() / topIconsImage_.width();
  topIcons_ = QRectF(w - kCornerInset - iconsWidth, kCornerInset, iconsWidth, iconsHeight);
}

void LoginBackdrop::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  if (background_.isNull())
    p->fillRect(boundingRect(), Qt::white);
  else
    drawImageCover(*p, background_, boundingRect());
  if (!logo_.isNull()) p->drawImage(logoRect_, logo_);
  if (!topIconsImage_.isNull()) p->drawImage(topIcons_, topIconsImage_);
  p->setPen(Qt::black);
  p->setFont(titleFont_);
  p->drawText(title_, Qt::AlignHCenter | Qt::AlignTop, kTitle);
  p->setFont(noticeFont_);
  p->drawText(notice_, Qt::AlignHCenter | Qt::AlignTop, ownershipNotice);
  if (hintVisible_) {
    p->setFont(hintFont_);
    p->drawText(hint_, Qt::AlignHCenter | Qt::AlignTop, kHint);
  }
}

// ---- QR-code box -----------------------------------------------------------------------------

/// The white box holding the spinner or the QR-code picture.
class UserQrcodeLoginPage::QrBox : public QGraphicsItem {
 public:
  static constexpr double kSpinnerSize = 40;

  explicit QrBox(QGraphicsItem* parent)
      : QGraphicsItem(parent),
        spinner_(new Spinner(kSpinnerSize, QColor::fromRgba(kSpinnerColor), 4, this)) {
    spinner_->setPos((kBoxSize - kSpinnerSize) / 2, (kBoxSize - kSpinnerSize) / 2);
  }

  void showPicture(const QString& url) {
    spinner_->hide();
    if (image_) {
      image_->setUrl(url);
      return;
    }
    // Parented after construction: a picture learns it entered the scene only once it is
    // fully built.
    image_ = new NetwordImg(url, QSizeF(kBoxSize, kBoxSize));
    // A QR code must never be cropped: the whole picture fits the box.
    image_->setFit(NetwordImg::Fit::Contain);
    image_->setParentItem(this);
  }
  bool spinning() const { return spinner_->isVisible(); }
  NetwordImg* picture() const { return image_; }

  QRectF boundingRect() const override { return QRectF(-30, -30, kBoxSize + 60, kBoxSize + 60); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, kBoxSize, kBoxSize), kBoxRadius, kBoxRadius);
    paintSoftShadow(*p, box, QColor(0, 0, 0, 26), 15, QPointF(0, 10));
    p->fillPath(box, Qt::white);
  }

 private:
  Spinner* spinner_;
  NetwordImg* image_ = nullptr;
};

// ---- UserQrcodeLoginPage ---------------------------------------------------------------------

UserQrcodeLoginPage::UserQrcodeLoginPage(engine::Scheduler& scheduler)
    : Page(scheduler), alive_(std::make_shared<engine::CancelState>()) {
  scope().adopt(engine::Handle(alive_));
  backdrop_ = new LoginBackdrop(true, this);
  box_ = new QrBox(this);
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

void UserQrcodeLoginPage::onLayout(QSizeF viewSize) {
  backdrop_->setViewSize(viewSize);
  const QRectF band = backdrop_->bandRect();
  box_->setPos(band.center().x() - kBoxSize / 2, band.top());
}

void UserQrcodeLoginPage::onOpen() {
  _getGPLogin();
  scope().after(kUpgradeCheckDelay, [this] { AppForcedUpgradeData::checkUpgradeApp(this); });
}

void UserQrcodeLoginPage::_getGPLogin() {
  auto alive = alive_;
  HttpManager::getInstance().post(
      HttpPorts::getConfigAll(), {{QStringLiteral("name"), QStringLiteral("gp_login")}},
      [this, alive](const HttpAnswer& answer) {
        if (alive->cancelled || !succeeded(answer)) return;
        const auto config = configData(*answer);
        if (!config) {
          engine::logLine("_getGPLogin", QStringLiteral("configuration is not a JSON object"));
          return;
        }
        const QJsonValue allow = config->value(QStringLiteral("allowLogin"));
        engine::logLine("allowLogin", allow.toVariant().toString());
        if (allow.isString() && allow.toString() == QLatin1String("1")) {
          getQrcode();
          return;
        }
        MyConsts::showDialog(new ToastFactory(kNoPermission, kNoPermissionButton, {}));
      });
}

void UserQrcodeLoginPage::getQrcode() {
  auto alive = alive_;
  HttpManager::getInstance().post(
      HttpPorts::loginQrcode(), {{QStringLiteral("login_source"), QStringLiteral("Mac")}},
      [this, alive](const HttpAnswer& answer) {
        if (alive->cancelled || !answer) return;
        if (!succeeded(answer)) {
          const QString msg = answer->value(QStringLiteral("msg")).toString();
          engine::logLine("getQrcode refused", msg);
          if (!msg.isEmpty()) MyConsts::showOkToast(msg);
          return;
        }
        const QJsonObject data = answer->value(QStringLiteral("data")).toObject();
        const QJsonValue qrcode = data.value(QStringLiteral("qrcode"));
        bool numeric = false;
        const int id = data.value(QStringLiteral("id")).toString().toInt(&numeric);
        if (!qrcode.isString() || !numeric) {
          engine::logLine("getQrcode error", QStringLiteral("no QR-code address or id"));
          return;
        }
        qrcode_ = qrcode.toString();
        id_ = id;
        ++attempt_;
        box_->showPicture(qrcode_);
        pollTimer_.cancel();
        pollTimer_ = scope().every(kPollPeriod, [this] { checkLogin(); });
      });
}

void UserQrcodeLoginPage::checkLogin() {
  if (!id_) return;
  auto alive = alive_;
  const int attempt = attempt_;
  HttpManager::getInstance().post(HttpPorts::queryLoginQrcode(),
                                  {{QStringLiteral("id"), qint64(*id_)}},
                                  [this, alive, attempt](const HttpAnswer& answer) {
                                    if (alive->cancelled) return;
                                    onPoll(attempt, answer);
                                  });
}

void UserQrcodeLoginPage::onPoll(int attempt, const std::optional<QJsonObject>& answer) {
  // Polls overlap; once one of them ended this attempt, the others' answers are stale.
  if (attempt != attempt_ || !pollTimer_.active() || !succeeded(answer)) return;
  const QJsonObject data = answer->value(QStringLiteral("data")).toObject();
  const QJsonValue create = data.value(QStringLiteral("is_create_competition"));
  if (create.isDouble() && create.toDouble() == 1) {
    const QJsonValue token = data.value(QStringLiteral("token"));
    if (token.isUndefined() || token.isNull()) return;
    pollTimer_.cancel();
    RouterManager::toNamed(QStringLiteral("/login"));
    return;
  }
  pollTimer_.cancel();
  auto alive = alive_;
  // The close area is the only way out, so closing always brings a new QR code and polling.
  MyConsts::showDialog(new ImgToastFactory([this, alive] {
                         if (!alive->cancelled) getQrcode();
                       }),
                       false);
}
