#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <QString>
#include <functional>

#include "engine/core/scope.h"

class BigPurpleBtn;

/// The update dialog card: a message over either the buttons or the download progress. It follows
/// MyConsts::appOtaProgress: 0 shows the buttons ("取消" and "立即更新", or only "立即更新" when
/// the update is forced), a positive value the percentage and a filled bar, a negative value (size
/// unknown) a sweeping bar. The card's rectangle is centred on its origin, so it stays centred in
/// the dialog layer when its height changes with the area.
class ToastUpgradeFactory : public QGraphicsObject {
  Q_OBJECT
 public:
  enum class Area { Buttons, Progress, Indeterminate, Saved };
  static inline const QString kCloseLabel = QStringLiteral("知道了");

  static constexpr QRgb kMessageColor = 0xFF171717;
  static constexpr QRgb kPercentColor = 0xFF252628;
  static constexpr QRgb kBarGround = 0xFFF1F1F1;
  static constexpr QRgb kBarFill = 0xFF183577;
  static constexpr double kBarWidth = 480;
  static constexpr double kBarHeight = 70;
  static constexpr double kButtonWidth = 280;
  static constexpr double kButtonHeight = 100;

  ToastUpgradeFactory(engine::Scheduler& scheduler, QString message, QString updateLabel,
                      QString cancelLabel, std::function<void()> onUpdate,
                      std::function<void()> onCancel, bool forced, QGraphicsItem* parent = nullptr);
  ~ToastUpgradeFactory() override;

  const QString& message() const { return message_; }
  bool forced() const { return forced_; }
  Area area() const { return area_; }
  /// The progress shown, 0..100 (negative while the size is unknown).
  double progress() const { return progress_; }
  /// The text above the bar: the whole percentage ("42%"), or "下载中…" while the size is unknown.
  QString progressText() const;
  /// The buttons; nullptr when not shown (the cancel button never is on a forced update).
  BigPurpleBtn* updateButton() const;
  BigPurpleBtn* cancelButton() const;
  /// The button that closes the dialog once the archive is saved; nullptr before.
  BigPurpleBtn* closeButton() const;
  /// Where the archive was saved, as the card shows it; empty before showSaved.
  const QString& savedNote() const { return savedNote_; }

  /// The archive is at `path` but could not be shown in a file manager: the card names the path
  /// (and the file's SHA-256, when given, to check it by) in place of the progress and offers a
  /// button that closes it, forced or not.
  void showSaved(const QString& path, const QString& sha256 = {});
  /// The bar's rectangle and its filled part, in this item's coordinates.
  QRectF barRect() const;
  QRectF fillRect() const;

  /// "立即更新": runs the update action; the card stays open.
  void onUpdateTap();
  /// "取消": runs the cancel action and closes the dialog.
  void onCancelTap();

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  /// Taps on the card itself stay on the card instead of reaching the barrier beneath.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void setProgress(double value);
  void layoutArea();
  double areaHeight() const;
  double savedNoteHeight() const;
  double top() const { return -height_ / 2; }

  QString message_;
  QString savedNote_;
  std::function<void()> onUpdate_;
  std::function<void()> onCancel_;
  bool forced_;
  BigPurpleBtn* close_ = nullptr;
  QFont messageFont_;
  QFont percentFont_;
  double messageHeight_ = 0;
  double height_ = 0;
  Area area_ = Area::Buttons;
  double progress_ = 0;
  double sweep_ = 0;  // 0..1 position of the sweeping segment
  BigPurpleBtn* update_ = nullptr;
  BigPurpleBtn* cancel_ = nullptr;
  engine::Scope scope_;
  engine::Handle sweepTimer_;
};
