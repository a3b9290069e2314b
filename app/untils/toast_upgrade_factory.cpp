/*
 * Draws the update card and switches the space below its message between buttons, a progress bar
 * and a note about the saved file. Progress values reach setProgress, which picks the area, and
 * layoutArea then works out the card height and places the child buttons. paint and the rectangle
 * getters only read that state. After showSaved the saved area stays, so later progress values are
 * stored without changing the card.
 */
#include "app/untils/toast_upgrade_factory.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/fonts.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/my_consts.h"

namespace {
constexpr double kTopGap = 40;
constexpr double kTextMargin = 40;
constexpr double kAreaGap = 30;
constexpr double kPercentGap = 15;
constexpr double kButtonInset = 40;
constexpr double kBarRadius = 24;
constexpr int kMessageFlags = Qt::AlignHCenter | Qt::TextWordWrap;
// The sweeping segment of an unknown-size download: its share of the bar and one round trip.
constexpr double kSweepShare = 0.3;
constexpr engine::Millis kSweepPeriod{1400};
// About 42 ticks make up one 1400 ms round trip.
constexpr engine::Millis kSweepTick{33};
}  // namespace

ToastUpgradeFactory::ToastUpgradeFactory(engine::Scheduler& scheduler, QString message,
                                         QString updateLabel, QString cancelLabel,
                                         std::function<void()> onUpdate,
                                         std::function<void()> onCancel, bool forced,
                                         QGraphicsItem* parent)
    : QGraphicsObject(parent),
      message_(std::move(message)),
      onUpdate_(std::move(onUpdate)),
      onCancel_(std::move(onCancel)),
      forced_(forced),
      messageFont_(appFont("HarmonyOS Sans SC", 32, 700)),
      percentFont_(appFont("AlibabaPuHuiTi Black", 36, 500)),
      scope_(scheduler) {
  const double textWidth = MyConsts::toastWidth() - 2 * kTextMargin;
  // The rectangle is far taller than needed, so only its width limits the wrapping. The height is
  // measured once because the message does not change after construction.
  messageHeight_ = QFontMetricsF(messageFont_)
                       .boundingRect(QRectF(0, 0, textWidth, 1e5), kMessageFlags, message_)
                       .height();
  update_ = new BigPurpleBtn(
      scheduler, std::move(updateLabel), kButtonWidth, kButtonHeight, [this] { onUpdateTap(); },
      this);
  if (!forced_) {
    cancel_ = new BigPurpleBtn(
        scheduler, std::move(cancelLabel), kButtonWidth, kButtonHeight, [this] { onCancelTap(); },
        this);
  }
  scope_.adopt(MyConsts::appOtaProgress().observe([this](const double& v) { setProgress(v); }));
  setProgress(MyConsts::appOtaProgress().get());
  // Needed even after setProgress, which lays out only on a change of area: with a starting value
  // of 0 the area is already Buttons and the height would stay 0.
  layoutArea();
}

ToastUpgradeFactory::~ToastUpgradeFactory() {
  // The destructor body runs before members and child items are destroyed, so the scope closes
  // while the fields its callbacks use still exist.
  scope_.close();
}

BigPurpleBtn* ToastUpgradeFactory::updateButton() const {
  return area_ == Area::Buttons ? update_ : nullptr;
}

BigPurpleBtn* ToastUpgradeFactory::cancelButton() const {
  return area_ == Area::Buttons ? cancel_ : nullptr;
}

BigPurpleBtn* ToastUpgradeFactory::closeButton() const {
  return area_ == Area::Saved ? close_ : nullptr;
}

void ToastUpgradeFactory::showSaved(const QString& path, const QString& sha256) {
  savedNote_ = QStringLiteral("安装包已保存到：\n") + path;
  if (!sha256.isEmpty()) savedNote_ += QStringLiteral("\nSHA-256: ") + sha256;
  // Built on the first call and reused by later ones, which only replace the note.
  if (!close_) {
    close_ = new BigPurpleBtn(
        scope_.scheduler(), kCloseLabel, kButtonWidth, kButtonHeight,
        [] { MyConsts::closeDialog(); }, this);
  }
  // The timer has to stop here, because setProgress returns early in the saved area and would not
  // cancel it.
  sweepTimer_.cancel();
  area_ = Area::Saved;
  layoutArea();
  update();
}

QString ToastUpgradeFactory::progressText() const {
  if (progress_ < 0) return QStringLiteral("下载中…");
  // Rounds to the nearest whole number, so 99.5 already reads 100%.
  return QString::number(std::lround(progress_)) + "%";
}

void ToastUpgradeFactory::onUpdateTap() {
  if (area_ != Area::Buttons) return;
  if (onUpdate_) onUpdate_();
}

void ToastUpgradeFactory::onCancelTap() {
  if (area_ != Area::Buttons || forced_) return;
  if (onCancel_) onCancel_();
  MyConsts::closeDialog();
}

void ToastUpgradeFactory::setProgress(double value) {
  progress_ = value;
  if (area_ == Area::Saved) return;
  // Only exactly 0 shows the buttons; 0.2 already shows the bar, with the text 0%.
  const Area next = value == 0 ? Area::Buttons : value < 0 ? Area::Indeterminate : Area::Progress;
  if (next == Area::Indeterminate && !sweepTimer_.active()) {
    sweepTimer_ = scope_.every(kSweepTick, [this] {
      const auto phase = scope_.scheduler().now().count() % kSweepPeriod.count();
      const double t = double(phase) / double(kSweepPeriod.count());
      // A triangle wave out and back: 350 ms into the period t is 0.25 and the position 0.5, at
      // 700 ms it is 1, and at 1050 ms it is 0.5 again.
      sweep_ = t < 0.5 ? 2 * t : 2 - 2 * t;
      update();
    });
  } else if (next != Area::Indeterminate) {
    sweepTimer_.cancel();
  }
  // A new percentage within the same area leaves the height alone, so a repaint is enough.
  if (next != area_) {
    area_ = next;
    layoutArea();
  }
  update();
}

double ToastUpgradeFactory::areaHeight() const {
  if (area_ == Area::Buttons) return kButtonHeight;
  if (area_ == Area::Saved) return savedNoteHeight() + kPercentGap + kButtonHeight;
  return QFontMetricsF(percentFont_).height() + kPercentGap + kBarHeight;
}

void ToastUpgradeFactory::layoutArea() {
  // Must come before height_ changes, since boundingRect is computed from it and the scene needs
  // notice while the old rectangle still holds.
  prepareGeometryChange();
  height_ = kTopGap + messageHeight_ + kAreaGap + areaHeight() + MyConsts::toastBottomH();
  const double width = MyConsts::toastWidth();
  const double left = -width / 2;
  // top() depends on height_, so this is valid only after the new height is set.
  const double areaTop = top() + kTopGap + messageHeight_ + kAreaGap;
  const bool buttons = area_ == Area::Buttons;
  update_->setVisible(buttons);
  if (cancel_) cancel_->setVisible(buttons);
  if (close_) {
    close_->setVisible(area_ == Area::Saved);
    close_->setPos(-kButtonWidth / 2, areaTop + savedNoteHeight() + kPercentGap);
  }
  if (forced_) {
    update_->setPos(-kButtonWidth / 2, areaTop);
  } else {
    // cancel_ exists here, as the constructor creates it whenever the update is not forced.
    cancel_->setPos(left + kButtonInset, areaTop);
    update_->setPos(left + width - kButtonInset - kButtonWidth, areaTop);
  }
}

double ToastUpgradeFactory::savedNoteHeight() const {
  const double textWidth = MyConsts::toastWidth() - 2 * kTextMargin;
  // A long path or hash may have no spaces to break at, so wrapping anywhere is allowed. paint
  // must use the same font, width and flags or the note would not fit the height reserved here.
  return QFontMetricsF(messageFont_)
      .boundingRect(QRectF(0, 0, textWidth, 1e5), kMessageFlags | Qt::TextWrapAnywhere, savedNote_)
      .height();
}

QRectF ToastUpgradeFactory::boundingRect() const {
  const double width = MyConsts::toastWidth();
  return QRectF(-width / 2, top(), width, height_);
}

QRectF ToastUpgradeFactory::barRect() const {
  const double areaTop = top() + kTopGap + messageHeight_ + kAreaGap;
  const double barTop = areaTop + QFontMetricsF(percentFont_).height() + kPercentGap;
  return QRectF(-kBarWidth / 2, barTop, kBarWidth, kBarHeight);
}

QRectF ToastUpgradeFactory::fillRect() const {
  const QRectF bar = barRect();
  if (progress_ < 0) {
    // With a 480 wide bar the segment is 144 wide, and its left edge travels 336 as sweep_ goes
    // from 0 to 1.
    const double w = bar.width() * kSweepShare;
    return QRectF(bar.left() + (bar.width() - w) * sweep_, bar.top(), w, bar.height());
  }
  // Values above 100 fill the bar without overrunning it; 42 gives a width of 201.6.
  const double share = std::clamp(progress_ / 100.0, 0.0, 1.0);
  return QRectF(bar.left(), bar.top(), bar.width() * share, bar.height());
}

void ToastUpgradeFactory::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::white);
  const double r = MyConsts::toastCornerRadius();
  const QRectF card = boundingRect();
  p->drawRoundedRect(card, r, r);

  p->setFont(messageFont_);
  p->setPen(QColor::fromRgba(kMessageColor));
  p->drawText(QRectF(card.left() + kTextMargin, top() + kTopGap, card.width() - 2 * kTextMargin,
                     messageHeight_),
              kMessageFlags, message_);
  if (area_ == Area::Buttons) return;
  if (area_ == Area::Saved) {
    p->setPen(QColor::fromRgba(kPercentColor));
    // Still drawn in messageFont_, the font savedNoteHeight measures with.
    p->drawText(QRectF(card.left() + kTextMargin, top() + kTopGap + messageHeight_ + kAreaGap,
                       card.width() - 2 * kTextMargin, savedNoteHeight()),
                kMessageFlags | Qt::TextWrapAnywhere, savedNote_);
    return;
  }

  const QRectF bar = barRect();
  p->setFont(percentFont_);
  p->setPen(QColor::fromRgba(kPercentColor));
  p->drawText(QRectF(card.left(), bar.top() - kPercentGap - QFontMetricsF(percentFont_).height(),
                     card.width(), QFontMetricsF(percentFont_).height()),
              Qt::AlignCenter, progressText());

  QPainterPath ground;
  ground.addRoundedRect(bar, kBarRadius, kBarRadius);
  p->setPen(Qt::NoPen);
  p->fillPath(ground, QColor::fromRgba(kBarGround));
  p->save();
  // Clipping gives the rectangular fill the bar's rounded ends, and restore drops the clip
  // afterwards.
  p->setClipPath(ground, Qt::IntersectClip);
  p->fillRect(fillRect(), QColor::fromRgba(kBarFill));
  p->restore();
}

void ToastUpgradeFactory::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
}
