#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>

#include "app/pages/parts/competition_entry.h"
#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class LoginBackdrop;
class QGraphicsProxyWidget;
class TapArea;

/// The competition code field's text field: one Enter press (its key press, not its release, and
/// not the key's auto-repeat) submits once.
class CodeLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CodeLineEdit(std::function<void()> onEnter);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onEnter_;
};

/// The competition entry page: the operator types the competition's code ("GP ID") and presses
/// Enter, or taps the scan button to scan the competition's card. The detail, the match data and
/// all participants are fetched, and the boards open once participants exist.
class LoginPage : public engine::Page {
  Q_OBJECT
 public:
  static constexpr QRgb kFieldColor = 0xFFF4F4F4;
  static constexpr QRgb kTextColor = 0xFF24262B;
  static constexpr QRgb kHintColor = 0xFFB5B5B5;
  static inline const QString kHint = QStringLiteral("GP ID");
  static inline const QString kEmpty = QStringLiteral("请输入GP ID");
  static inline const QString& kBadCode = CompetitionEntry::kBadCode;
  static inline const QString kNoParticipants = QStringLiteral("目前还没有人加入比赛，请稍后再试");

  explicit LoginPage(app::AppContext& context);
  ~LoginPage() override;

  /// The code field's editing controller; null once the page closed.
  QLineEdit* loginControl() const { return loginControl_; }
  /// The code field's box and the scan button, in page coordinates.
  QRectF fieldRect() const;
  QRectF scanButtonRect() const;

  /// The entry steps for the text in the code field (what one Enter press does).
  void onEnterKey();
  /// Result of the participant fetch: the boards open when participants arrived.
  void getDataBack(bool ok);
  /// The scan button's tap: opens the scan page.
  void onScanTap();

 protected:
  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;
  /// The field takes keyboard focus whenever the page shows again (back from the scan page).
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  /// ... and when the window becomes active, if the page opened while it was not.
  bool sceneEvent(QEvent* event) override;

 private:
  class FieldBox;
  void takeFocus();

  LoginBackdrop* backdrop_;
  FieldBox* box_;
  QGraphicsProxyWidget* proxy_;
  CodeLineEdit* loginControl_;
  TapArea* scanButton_;
};
