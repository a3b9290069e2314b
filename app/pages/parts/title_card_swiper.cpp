/*
 * Turns a repeating timer into page moves: onTurn refreshes the card from DataModel, then runs the
 * controller forward, and its listener places the card and repaints the title picture on each
 * tick. Completion advances the page number and rewinds the controller. The offset is the page
 * number plus the curve value, and both pages derive their place from it.
 */
#include "app/pages/parts/title_card_swiper.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/models/data_model.h"
#include "app/pages/parts/tittle_image.h"
#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"

TitleCardSwiper::TitleCardSwiper(const app::ViewKit& kit, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      kit_(kit),
      scope_(kit.scheduler),
      move_(std::make_unique<engine::AnimationController>(scope_.scheduler(), kMove)) {
  setFlag(ItemClipsChildrenToShape);
  move_->setCurve(engine::curves::elasticOut(kElasticPeriod));
  scope_.adopt(move_->addListener([this] {
    placePages();
    update();
  }));
  scope_.adopt(move_->addStatusListener([this](engine::AnimationStatus s) {
    if (s != engine::AnimationStatus::Completed) return;
    // The page advances before the reset, so anything the reset notifies sees offset 1 + 0 and not
    // a jump back to 0.
    currentPage_ = (currentPage_ + 1) % (card_ ? 2 : 1);
    move_->reset();
  }));
  syncRecord();
  scope_.every(kTurnPeriod, [this] { onTurn(); });
}

TitleCardSwiper::~TitleCardSwiper() {
  // The timer and the listeners use move_, so they end before it is released.
  scope_.close();
  move_.reset();
}

int TitleCardSwiper::pageCount() {
  return DataModel::titleVo() ? 2 : 1;
}

QString TitleCardSwiper::titleImagePath(int index) {
  if (index < 0 || index >= DataModel::titleImages.size())
    throw std::out_of_range("title picture index " + std::to_string(index) + " out of range");
  return DataModel::titleImages[index];
}

double TitleCardSwiper::offset() const {
  return currentPage_ + move_->curvedValue();
}

double TitleCardSwiper::pagePosition(int index) const {
  const int pages = card_ ? 2 : 1;
  if (pages == 1) return 0;
  // fmod keeps the sign, so a page too far left wraps round. Leaving page 1 at offset 1.25, page 0
  // gets -1.25 + 2 = 0.75 and comes in from the right.
  double rel = std::fmod(index - offset(), double(pages));
  if (rel < -1) rel += pages;
  if (rel > pages - 1) rel -= pages;
  return rel;
}

void TitleCardSwiper::onTurn() {
  syncRecord();
  if (!card_ || move_->isAnimating()) return;
  move_->forward();
}

void TitleCardSwiper::syncRecord() {
  const auto record = DataModel::titleVo();
  // Compares pointers, not contents: a replaced record object rebuilds the card.
  if (record == shownRecord_) return;
  shownRecord_ = record;
  delete card_;
  card_ = record ? new TittleImage(kit_, record, this) : nullptr;
  if (!card_) {
    move_->reset();
    currentPage_ = 0;
  }
  placePages();
  update();
}

void TitleCardSwiper::placePages() {
  if (card_) card_->setPos(pagePosition(1) * kWidth, 0);
}

void TitleCardSwiper::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->save();
  p->setClipRect(boundingRect());
  p->translate(pagePosition(0) * kWidth + kPictureGap, 0);
  // The title picture is scaled once into a picture of its own, not on every frame.
  const QSizeF size(kWidth - 2 * kPictureGap, kHeight);
  titlePicture_.draw(*p, size, [size](QPainter& q) {
    drawImageContain(q, assetImage(titleImagePath(0)), QRectF(QPointF(0, 0), size));
  });
  p->restore();
}
