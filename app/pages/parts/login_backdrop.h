#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QImage>
#include <QString>

/// The look shared by the login page and the competition entry page: the background picture, the
/// centred column (logo, title, ownership notice, a 200-unit band for the page's own content and
/// the scan hint) and the icons in the top-right corner. It paints; the pages put their content
/// into `bandRect()`.
class LoginBackdrop : public QGraphicsItem {
 public:
  static inline const QString kTitle = QStringLiteral("ZELVORA GRAND PRIX SYSTEM");
  static inline const QString kHint = QStringLiteral("Log in to the KORVEN APP\nScan QR code");
  static constexpr double kBandHeight = 200;

  /// `hintVisible` false keeps the hint's room but draws nothing there.
  /// `noticeText` is the ownership notice at the bottom (a setting).
  LoginBackdrop(bool hintVisible, QString noticeText, QGraphicsItem* parent = nullptr);

  void setViewSize(QSizeF size);
  /// The band between the notice and the hint, full canvas width, in this item's coordinates.
  QRectF bandRect() const { return band_; }
  QRectF hintRect() const { return hint_; }
  QRectF topIconsRect() const { return topIcons_; }
  /// The maker's ownership notice under the title (the application's setting).
  const QString& notice() const { return noticeText_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void layout();

  bool hintVisible_;
  QString noticeText_;
  QSizeF size_{1920, 1080};
  QImage background_, logo_, topIconsImage_;
  QFont titleFont_, noticeFont_, hintFont_;
  QRectF logoRect_, title_, notice_, band_, hint_, topIcons_;
};
