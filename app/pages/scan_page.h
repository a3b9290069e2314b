#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "app/pages/parts/competition_entry.h"
#include "app/untils/qr_scanner.h"
#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class Spinner;
class TapArea;

/// The competition scan page: the camera picture fills the screen and the first competition card
/// read opens that competition. A tap on the picture switches to the next camera; the back button
/// returns to the entry page.
///
/// The scan lock: the first detection sets it. A card that is not a competition card shows a
/// dialog whose closing releases it; any other outcome (a code without a number, a fetch, a
/// competition without participants) keeps it, so the page takes no further code until it is
/// opened again.
class ScanPage : public engine::Page {
  Q_OBJECT
 public:
  /// Builds the page's scanner when it opens.
  using ScannerFactory = std::function<std::unique_ptr<QrScanner>()>;

  static constexpr QRgb kSpinnerColor = 0xFF183577;
  static inline const QString kTitle = QStringLiteral("扫一扫");
  static inline const QString kHint = QStringLiteral("比赛详情中有二维码卡片\n扫描进入比赛");
  static inline const QString kWrongCard = QStringLiteral("比赛二维码信息不正确\n请重新扫描");
  static inline const QString kWrongCardButton = QStringLiteral("知道了");
  static inline const QString& kBadCode = CompetitionEntry::kBadCode;
  static inline const QString kNoParticipants = QStringLiteral("请输入正确比赛编码");
  static inline const QString kCardPrefix = QStringLiteral("comp");
  /// Characters before the competition id on a card: the prefix and eight more.
  static constexpr int kIdOffset = 12;

  /// `factory` empty: the camera scanner.
  explicit ScanPage(app::AppContext& context, ScannerFactory factory = {});
  ~ScanPage() override;

  /// The camera scanner; null before the page opened and after it closed.
  QrScanner* cameraController() const { return cameraController_.get(); }
  bool scanLocked() const { return locked_; }
  bool showsSpinner() const;
  bool showsPicture() const;
  QRectF backButtonRect() const;
  QRectF titleRect() const;
  QRectF hintRect() const;

  /// One detection of the scanner: the texts of the codes in one picture, the first one counts.
  void onDetect(const QStringList& texts);
  /// Result of the participant fetch: the boards open when participants arrived.
  void getDataBack(bool ok);
  /// The back button's tap: returns to the entry page.
  void onBackTap();
  /// A tap on the picture: the next camera.
  void onPictureTap();

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  void onOpen() override;
  void onClose() override;
  void onCovered() override;
  void onUncovered() override;
  void onLayout(QSizeF viewSize) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  class Label;
  void onScannerState(QrScanner::State state);
  void onScannerError(QrScanner::Error error);
  void showWrongCard();
  void startScanner();
  void stopScanner();
  void releaseLock(quint64 generation);

  ScannerFactory factory_;
  std::unique_ptr<QrScanner> cameraController_;
  Spinner* spinner_;
  Label* title_;
  Label* hint_;
  TapArea* backButton_;
  bool locked_ = false;
  quint64 lockGeneration_ = 0;
};
