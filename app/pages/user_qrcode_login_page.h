#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "engine/core/handle.h"
#include "engine/navigation/page.h"

class NetwordImg;

/// The look shared by the login page and the competition entry page: the background picture, the
/// centred column (logo, title, ownership notice, a 200-unit band for the page's own content and
/// the scan hint) and the icons in the top-right corner. It paints; the pages put their content
/// into `bandRect()`.
class LoginBackdrop : public QGraphicsItem {
 public:
  static inline const QString kTitle = QStringLiteral("ZELVORA GRAND PRIX SYSTEM");
  static inline const QString kHint = QStringLiteral("Log in to the KORVEN APP\nScan QR code");
  /// The maker's ownership notice under the title (a setting; the host may change it at start).
  static inline QString ownershipNotice =
      QStringLiteral("Copyright © Zelvora Grand Prix System. All rights reserved.");
  static constexpr double kBandHeight = 200;

  /// `hintVisible` false keeps the hint's room but draws nothing there.
  explicit LoginBackdrop(bool hintVisible, QGraphicsItem* parent = nullptr);

  void setViewSize(QSizeF size);
  /// The band between the notice and the hint, full canvas width, in this item's coordinates.
  QRectF bandRect() const { return band_; }
  QRectF hintRect() const { return hint_; }
  QRectF topIconsRect() const { return topIcons_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void layout();

  bool hintVisible_;
  QSizeF size_{1920, 1080};
  QImage background_, logo_, topIconsImage_;
  QFont titleFont_, noticeFont_, hintFont_;
  QRectF logoRect_, title_, notice_, band_, hint_, topIcons_;
};

/// The first screen: asks the service whether QR-code login is open, shows a login QR code and
/// polls once a second until the phone app confirms; an account that may create competitions
/// goes on to the competition entry page, any other sees the contact picture and gets a new QR
/// code when it is closed. The update check starts one second after the screen opens.
class UserQrcodeLoginPage : public engine::Page {
  Q_OBJECT
 public:
  static constexpr engine::Millis kPollPeriod{1000};
  static constexpr engine::Millis kUpgradeCheckDelay{1000};
  static constexpr QRgb kSpinnerColor = 0xFF183577;
  static inline const QString kNoPermission = QStringLiteral("请联系凌澜飞屿官方开通权限");
  static inline const QString kNoPermissionButton = QStringLiteral("我知道了");

  explicit UserQrcodeLoginPage(engine::Scheduler& scheduler);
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
  /// True while this page is open; answers arriving after it closed are dropped.
  bool open() const { return !alive_->cancelled; }

  LoginBackdrop* backdrop_;
  QrBox* box_;
  QString qrcode_;
  std::optional<int> id_;
  int attempt_ = 0;  // bumps with every new QR code; polls of an older one are ignored
  engine::Handle pollTimer_;
  std::shared_ptr<engine::CancelState> alive_;
};
