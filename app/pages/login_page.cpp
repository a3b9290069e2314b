/*
 * Takes a competition code from the keyboard, or sends the operator to the scan page. Enter in
 * CodeLineEdit calls onEnterKey(), which checks the text, fetches the competition's detail and
 * passes control to CompetitionEntry. The line edit is a widget embedded in the scene through
 * proxy_, over a FieldBox that paints its background and hint. takeFocus() runs on opening, on
 * becoming visible and on window activation, so typing works without a click. After onClose() the
 * proxy and line edit are gone, and methods that use them check for null.
 */
#include "app/pages/login_page.h"

#include "app/state/app_context.h"

#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QPainter>

#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/pages/parts/competition_entry.h"
#include "app/pages/user_qrcode_login_page.h"
#include "app/ui/asset_image.h"
#include "app/ui/fonts.h"
#include "app/ui/tap_area.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {

constexpr double kFieldWidth = 560;
constexpr double kFieldHeight = 140;
constexpr double kFieldRadius = 35;
constexpr double kScanSize = 80;
constexpr double kScanInset = 80;

}  // namespace

// ---- CodeLineEdit ----------------------------------------------------------------------------

CodeLineEdit::CodeLineEdit(std::function<void()> onEnter) : onEnter_(std::move(onEnter)) {}

void CodeLineEdit::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the keypad's. Both are consumed here, repeats
  // included, so QLineEdit never handles them and does not emit returnPressed.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    if (!event->isAutoRepeat() && onEnter_) onEnter_();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// ---- FieldBox --------------------------------------------------------------------------------

/// The grey rounded box behind the code field; shows the hint while the field is empty.
class LoginPage::FieldBox : public QGraphicsItem {
 public:
  explicit FieldBox(QGraphicsItem* parent)
      : QGraphicsItem(parent), hintFont_(appFont("HarmonyOS Sans SC", 36, 500)) {}

  void setHintShown(bool shown) {
    // textChanged reports each edit, but a repaint is needed only when the field turns empty or
    // stops being empty.
    if (shown == hintShown_) return;
    hintShown_ = shown;
    update();
  }
  bool hintShown() const { return hintShown_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kFieldWidth, kFieldHeight); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor::fromRgba(kFieldColor));
    p->drawRoundedRect(boundingRect(), kFieldRadius, kFieldRadius);
    // The hint is painted under the line edit, which is a child item on top, and shows through its
    // transparent background.
    if (!hintShown_) return;
    p->setFont(hintFont_);
    p->setPen(QColor::fromRgba(kHintColor));
    p->drawText(boundingRect(), Qt::AlignCenter, kHint);
  }

 private:
  QFont hintFont_;
  // Starts true to match the empty field, since textChanged has not been emitted yet.
  bool hintShown_ = true;
};

// ---- LoginPage -------------------------------------------------------------------------------

LoginPage::LoginPage(app::AppContext& context) : Page(context.scheduler()) {
  backdrop_ = new LoginBackdrop(false, context.settings().ownershipNotice, this);
  box_ = new FieldBox(this);

  loginControl_ = new CodeLineEdit([this] { onEnterKey(); });
  loginControl_->setFrame(false);
  loginControl_->setAlignment(Qt::AlignCenter);
  loginControl_->setTextMargins(0, 0, 0, 0);
  loginControl_->setFont(appFont("HarmonyOS Sans SC", 48, 900));
  loginControl_->setInputMethodHints(Qt::ImhPreferNumbers);
  loginControl_->setAttribute(Qt::WA_TranslucentBackground);
  // The mask drops the alpha byte, so 0xFF24262B becomes the six digits 24262b; zero padding keeps
  // that length for darker colours. The one argument fills both %1 places.
  loginControl_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: #%1; "
                     "selection-background-color: #C9D3EA; selection-color: #%1; }")
          .arg(kTextColor & 0xFFFFFF, 6, 16, QLatin1Char('0')));
  loginControl_->resize(int(kFieldWidth), int(kFieldHeight));
  // The connection has no context object, so it lasts until the line edit is destroyed; box_ must
  // stay alive until then.
  QObject::connect(loginControl_, &QLineEdit::textChanged,
                   [this](const QString& text) { box_->setHintShown(text.isEmpty()); });

  proxy_ = new QGraphicsProxyWidget(box_);
  // The proxy takes ownership of the widget, so deleting the proxy deletes the line edit too.
  proxy_->setWidget(loginControl_);
  proxy_->setGeometry(QRectF(0, 0, kFieldWidth, kFieldHeight));

  scanButton_ = new TapArea(
      QSizeF(kScanSize, kScanSize), [this] { onScanTap(); }, this);
  auto* icon = new QGraphicsPixmapItem(
      QPixmap::fromImage(assetImage(QStringLiteral("assets/images/gp_qcode_icon@2x.png"))),
      scanButton_);
  icon->setTransformationMode(Qt::SmoothTransformation);
  // The longer side becomes 80 and the proportions stay: a 160 by 120 picture gets scale 0.5 and
  // shows as 80 by 60. The check also prevents a division by zero for an empty picture.
  if (!icon->pixmap().isNull())
    icon->setScale(kScanSize / std::max(icon->pixmap().width(), icon->pixmap().height()));
  scanButton_->setPos(kScanInset, kScanInset);
}

LoginPage::~LoginPage() = default;

QRectF LoginPage::fieldRect() const {
  return QRectF(box_->pos(), QSizeF(kFieldWidth, kFieldHeight));
}

QRectF LoginPage::scanButtonRect() const {
  return QRectF(scanButton_->pos(), QSizeF(kScanSize, kScanSize));
}

void LoginPage::onLayout(QSizeF viewSize) {
  backdrop_->setViewSize(viewSize);
  const QRectF band = backdrop_->bandRect();
  // Centres the box on the backdrop's band, which is read after the new size is set. A band
  // centred at (960, 540) puts the box at (680, 470).
  box_->setPos(band.center().x() - kFieldWidth / 2, band.center().y() - kFieldHeight / 2);
}

void LoginPage::onOpen() {
  takeFocus();
}

void LoginPage::takeFocus() {
  // The page can change visibility after it closed, when proxy_ is null. A hidden page is skipped
  // too, and itemChange() tries again once it shows.
  if (!proxy_ || !isVisible()) return;
  // Focus is needed at two levels: the proxy within the scene, then the line edit within the
  // embedded widget.
  proxy_->setFocus();
  loginControl_->setFocus();
}

QVariant LoginPage::itemChange(GraphicsItemChange change, const QVariant& value) {
  // ItemVisibleHasChanged arrives after the change, with the new visibility as its value, so the
  // isVisible() test in takeFocus() already passes.
  if (change == ItemVisibleHasChanged && value.toBool()) takeFocus();
  return Page::itemChange(change, value);
}

bool LoginPage::sceneEvent(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) takeFocus();
  return Page::sceneEvent(event);
}

void LoginPage::onClose() {
  // The editing controller goes with the page's visible life.
  delete proxy_;
  // Both pointers are cleared because the line edit was deleted with its proxy; takeFocus(),
  // onEnterKey() and callers of loginControl() rely on the null.
  proxy_ = nullptr;
  loginControl_ = nullptr;
}

void LoginPage::onScanTap() {
  RouterManager::toNamed(QStringLiteral("/scanPage"));
}

void LoginPage::onEnterKey() {
  if (!loginControl_) return;
  const QString text = loginControl_->text();
  // Only text of zero length gets this toast; a field holding just spaces goes on to readCode().
  if (text.isEmpty()) {
    MyConsts::showOkToast(kEmpty);
    return;
  }
  const auto code = CompetitionEntry::readCode(text);
  // Without a readable code the entry ends before anything is fetched, and the text stays in the
  // field.
  if (!code) return;
  DataModel::getCompetitionDetail(*code, scope().guard([this](DataModel::DetailResult result) {
    // A refused detail still loads the competition that was open before, as the boards
    // expect.
    if (result == DataModel::DetailResult::failed) return;
    // The id is read when the answer arrives and may differ from the typed code, because a refused
    // detail also gets this far. The page's scope is passed on for the steps that follow.
    CompetitionEntry::open(scope(), MyConsts::competitionId(), kNoParticipants);
  }));
}

void LoginPage::getDataBack(bool ok) {
  // Passes the same no-participants message as the typed entry above, so both report an empty
  // competition alike.
  CompetitionEntry::finish(ok, kNoParticipants);
}
