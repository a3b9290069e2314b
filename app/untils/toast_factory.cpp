/*
 * Builds a dialog card whose height follows its message, with a button centred below the text. The
 * layout is fixed in the constructor and paint reuses it. A tap goes through onButtonTap, which
 * closes the dialog through MyConsts and then runs the action.
 */
#include "app/untils/toast_factory.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "app/ui/fonts.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/my_consts.h"

namespace {
constexpr double kSideInset = 30;
constexpr double kGap = 40;
constexpr double kButtonWidth = 450;
constexpr double kButtonHeight = 100;
constexpr int kTextFlags = Qt::AlignHCenter | Qt::TextWordWrap;
}  // namespace

ToastFactory::ToastFactory(engine::Scheduler& scheduler, QString message, QString buttonLabel,
                           std::function<void()> action, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      message_(std::move(message)),
      action_(std::move(action)),
      font_(appFont("AlibabaPuHuiTi Black", 32, 900)) {
  const double width = MyConsts::toastWidth();
  const double textWidth = width - 2 * kSideInset;
  const QRectF bounds =
      QFontMetricsF(font_).boundingRect(QRectF(0, 0, textWidth, 1e5), kTextFlags, message_);
  // Takes the full text width, not the measured one, so the lines centre on the card. With a card
  // width of 660 and text 80 high, the text ends at y = 120, the button starts at 160 and the card
  // is 310 high.
  textRect_ = QRectF(kSideInset, kGap, textWidth, bounds.height());
  const double buttonTop = textRect_.bottom() + kGap;
  size_ = QSizeF(width, buttonTop + kButtonHeight + MyConsts::toastBottomH());
  button_ = new BigPurpleBtn(
      scheduler, std::move(buttonLabel), kButtonWidth, kButtonHeight, [this] { onButtonTap(); },
      this);
  button_->setPos((width - kButtonWidth) / 2, buttonTop);
}

void ToastFactory::onButtonTap() {
  if (done_) return;
  // Set before the calls below, so a tap arriving while they run is ignored.
  done_ = true;
  // Closing takes the top-most dialog, so it must come before the action; otherwise a dialog
  // opened by the action would be closed instead of this card.
  MyConsts::closeDialog();
  if (action_) action_();
}

void ToastFactory::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::white);
  const double r = MyConsts::toastCornerRadius();
  p->drawRoundedRect(boundingRect(), r, r);
  p->setFont(font_);
  p->setPen(QColor::fromRgba(kTextColor));
  p->drawText(textRect_, kTextFlags, message_);
}

void ToastFactory::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // By default a plain item ignores the press, and Qt then offers it to the item beneath.
  event->accept();
}
