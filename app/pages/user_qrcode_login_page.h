#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "app/pages/parts/login_backdrop.h"
#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class NetwordImg;

/// The first screen: asks the service whether QR-code login is open, shows a login QR code and
/// polls once a second until the phone app confirms; an account that may create competitions
/// goes on to the competition entry page, any other sees the contact picture and gets a new QR
/// code when it is closed. The update check starts one second after the screen opens.
class UserQrcodeLoginPage : public engine::Page {
  Q_OBJECT
 public:
  static constexpr engine::Millis kPollPeriod{1000};
  static constexpr engine::Millis kUpgradeCheckDelay{1000};
  /// A permission check or QR-code fetch that got no usable answer is tried again after this,
  /// so a service that comes up after the application still lets the operator sign in.
  static constexpr engine::Millis kRetryDelay{3000};
  static constexpr QRgb kSpinnerColor = 0xFF183577;
  static inline const QString kNoPermission = QStringLiteral("请联系凌澜飞屿官方开通权限");
  static inline const QString kNoPermissionButton = QStringLiteral("我知道了");

  explicit UserQrcodeLoginPage(app::AppContext& context);
  ~UserQrcodeLoginPage() override;

  /// Address of the QR-code picture; empty until one was obtained.
  const QString& qrcode() const { return qrcode_; }
  /// The login attempt's id; empty until a QR code was obtained.
  std::optional<int> id() const { return id_; }
  bool isPolling() const { return pollTimer_.active(); }
  /// The spinner shows until the QR-code address is known.
  bool showsSpinner() const;
  /// The QR-code box, in page coordinates.
  QRectF qrBoxRect() const;
  /// The QR-code picture; null until the address is known.
  NetwordImg* qrPicture() const;

  /// Permission step: asks for the "gp_login" configuration; "allowLogin" "1" goes on to the QR
  /// code, anything else shows the no-permission card.
  void _getGPLogin();
  /// QR-code step: fetches a new QR code and starts polling.
  void getQrcode();
  /// Poll step: one query of the login attempt.
  void checkLogin();

 protected:
  void onOpen() override;
  void onLayout(QSizeF viewSize) override;

 private:
  class QrBox;
  void onPoll(int attempt, const std::optional<QJsonObject>& answer);
  void retryLater(void (UserQrcodeLoginPage::*step)());

  LoginBackdrop* backdrop_;
  QrBox* box_;
  QString qrcode_;
  std::optional<int> id_;
  int attempt_ = 0;  // bumps with every new QR code; polls of an older one are ignored
  engine::Handle pollTimer_;
  engine::Handle retry_;
};
