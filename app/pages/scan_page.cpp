#include "app/pages/scan_page.h"

#include "app/state/app_context.h"

#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <optional>

#include "app/managers/router_manager.h"
#include "app/pages/parts/competition_entry.h"
#include "app/ui/fonts.h"
#include "app/ui/spinner.h"
#include "app/ui/tap_area.h"
#include "app/untils/my_consts.h"
#include "app/untils/qr_scanner_camera.h"
#include "app/untils/toast_factory.h"
#include "engine/core/log.h"
#include "engine/platform/asset_path.h"

namespace {

constexpr double kTitleTop = 30;
// The hint sits under the title with this gap; at the title's own height it would run through it.
constexpr double kHintGap = 20;
constexpr QSizeF kBackArea{80, 100};
constexpr QPointF kBackPos{20, 10};
constexpr double kBackIcon = 60;
constexpr double kSpinnerSize = 36;
constexpr double kSpinnerStroke = 4;

// The back arrow picture at `size`, drawn white whatever its own colours.
QPixmap whiteIcon(const QString& asset, double size) {
  QImage image(engine::assetPath(asset));
  if (image.isNull()) return {};
  image = image.scaled(int(size), int(size), Qt::KeepAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), Qt::white);
  return QPixmap::fromImage(image);
}

}  // namespace

// ---- Label -----------------------------------------------------------------------------------

/// White heavy text, centred across the page, its top at a fixed height.
class ScanPage::Label : public QGraphicsItem {
 public:
  Label(QString text, double pixelSize, QGraphicsItem* parent)
      : QGraphicsItem(parent),
        text_(std::move(text)),
        font_(appFont(QStringLiteral("AlibabaPuHuiTi Black"), pixelSize, 900)) {
    setAcceptedMouseButtons(Qt::NoButton);
  }

  void setWidth(double width) {
    const QFontMetricsF fm(font_);
    prepareGeometryChange();
    const QRectF text = fm.boundingRect(QRectF(0, 0, width, 1e4), Qt::AlignHCenter, text_);
    rect_ = QRectF(0, 0, width, text.height());
  }
  const QString& text() const { return text_; }

  QRectF boundingRect() const override { return rect_; }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setFont(font_);
    p->setPen(Qt::white);
    p->drawText(rect_, Qt::AlignHCenter | Qt::AlignTop, text_);
  }

 private:
  QString text_;
  QFont font_;
  QRectF rect_;
};

// ---- ScanPage --------------------------------------------------------------------------------

ScanPage::ScanPage(app::AppContext& context, ScannerFactory factory)
    : Page(context.scheduler()), factory_(std::move(factory)) {
  if (!factory_) {
    factory_ = [&scheduler = context.scheduler()] {
      return std::make_unique<QrScannerCamera>(scheduler);
    };
  }
  setAcceptedMouseButtons(Qt::LeftButton);
  spinner_ = new Spinner(context.scheduler(), kSpinnerSize, QColor::fromRgba(kSpinnerColor),
                         kSpinnerStroke, this);
  spinner_->setAcceptedMouseButtons(Qt::NoButton);
  spinner_->setVisible(false);
  spinner_->setZValue(2);
  title_ = new Label(kTitle, 36, this);
  title_->setZValue(3);
  hint_ = new Label(kHint, 28, this);
  hint_->setZValue(3);

  backButton_ = new TapArea(
      kBackArea, [this] { onBackTap(); }, this);
  backButton_->setZValue(4);
  backButton_->setPos(kBackPos);
  auto* icon = new QGraphicsPixmapItem(
      whiteIcon(QStringLiteral("assets/images/btn_返回.png"), kBackIcon), backButton_);
  icon->setPos((kBackArea.width() - icon->pixmap().width()) / 2,
               (kBackArea.height() - icon->pixmap().height()) / 2);
}

ScanPage::~ScanPage() = default;

bool ScanPage::showsSpinner() const {
  return spinner_->isVisible();
}

bool ScanPage::showsPicture() const {
  return cameraController_ && cameraController_->preview()->isVisible();
}

QRectF ScanPage::backButtonRect() const {
  return QRectF(backButton_->pos(), kBackArea);
}

QRectF ScanPage::titleRect() const {
  return title_->mapRectToParent(title_->boundingRect());
}

QRectF ScanPage::hintRect() const {
  return hint_->mapRectToParent(hint_->boundingRect());
}

void ScanPage::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->fillRect(boundingRect(), Qt::black);
}

void ScanPage::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // The picture and the texts let presses through, so a press anywhere but the back button lands
  // here.
  event->accept();
}

void ScanPage::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  if (boundingRect().contains(event->pos())) onPictureTap();
}

void ScanPage::onLayout(QSizeF viewSize) {
  if (cameraController_) cameraController_->setPreviewSize(viewSize);
  spinner_->setPos(viewSize.width() / 2 - kSpinnerSize / 2,
                   viewSize.height() / 2 - kSpinnerSize / 2);
  title_->setWidth(viewSize.width());
  title_->setPos(0, kTitleTop);
  hint_->setWidth(viewSize.width());
  hint_->setPos(0, kTitleTop + title_->boundingRect().height() + kHintGap);
}

void ScanPage::onOpen() {
  startScanner();
}

void ScanPage::onCovered() {
  // Under the boards the page would keep the camera open and decode every frame; release it (the
  // camera page may need the device) and open it again when the page is on top.
  stopScanner();
}

void ScanPage::onUncovered() {
  startScanner();
}

void ScanPage::startScanner() {
  if (cameraController_) return;
  cameraController_ = factory_();
  QGraphicsItem* picture = cameraController_->preview();
  picture->setParentItem(this);
  picture->setZValue(0);
  picture->setPos(0, 0);
  cameraController_->setPreviewSize(viewSize());
  cameraController_->setListener({
      [this](QrScanner::State s) { onScannerState(s); },
      [this](const QStringList& texts) { onDetect(texts); },
      [this](QrScanner::Error e) { onScannerError(e); },
  });
  onScannerState(QrScanner::State::starting);
  cameraController_->start();
}

void ScanPage::onClose() {
  stopScanner();
}

void ScanPage::stopScanner() {
  // Releasing the controller stops the camera and takes its picture off the page.
  if (cameraController_) cameraController_->setListener({});
  cameraController_.reset();
  spinner_->setVisible(false);
}

void ScanPage::onScannerState(QrScanner::State state) {
  spinner_->setVisible(state == QrScanner::State::starting);
  if (cameraController_)
    cameraController_->preview()->setVisible(state == QrScanner::State::starting ||
                                             state == QrScanner::State::running);
}

void ScanPage::onScannerError(QrScanner::Error error) {
  onScannerState(QrScanner::State::failed);
  MyConsts::showOkToast(QrScanner::errorName(error));
}

void ScanPage::onPictureTap() {
  if (cameraController_) cameraController_->switchCamera();
}

void ScanPage::onBackTap() {
  RouterManager::back();
}

void ScanPage::onDetect(const QStringList& texts) {
  if (locked_ || !cameraController_) return;
  locked_ = true;
  ++lockGeneration_;
  const QString text = texts.value(0);
  engine::logLine("scanResult", text);
  if (text.isEmpty()) {
    // A code without text names no competition; keep looking.
    locked_ = false;
    return;
  }
  if (text.size() < kCardPrefix.size() || !text.startsWith(kCardPrefix)) {
    showWrongCard();
    return;
  }
  const auto id = CompetitionEntry::readCode(text.mid(kIdOffset));
  if (!id) return;
  MyConsts::competitionId() = *id;
  CompetitionEntry::open(scope(), *id, kNoParticipants);
}

void ScanPage::getDataBack(bool ok) {
  CompetitionEntry::finish(ok, kNoParticipants);
}

void ScanPage::showWrongCard() {
  const quint64 generation = lockGeneration_;
  auto* card = new ToastFactory(scope().scheduler(), kWrongCard, kWrongCardButton,
                                scope().guard([this, generation] { releaseLock(generation); }));
  // Closing the card by its barrier must not leave the page deaf: the lock goes with the card.
  QObject::connect(card, &QObject::destroyed, this,
                   [this, generation] { releaseLock(generation); });
  MyConsts::showDialog(card);
}

void ScanPage::releaseLock(quint64 generation) {
  // Only the detection that set the lock may release it; a later one holds it on its own terms.
  if (generation == lockGeneration_) locked_ = false;
}
