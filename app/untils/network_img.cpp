/*
 * Shows a picture fetched by URL, moving between loading, loaded and failed. Loading waits for a
 * scene: the constructor, itemChange and setUrl all lead to start, which returns without effect
 * until there is one. From there each outcome passes through show, which keeps state, picture and
 * spinner in step, and paint draws from that state. At most one request is held, and it is
 * cancelled when the URL changes or the item goes away.
 */
#include "app/untils/network_img.h"

#include <QGraphicsScene>
#include <QPainter>
#include <algorithm>

#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"
#include "app/ui/spinner.h"
#include "engine/ui/image_loader.h"

namespace {
const QColor kSpinnerColour = QColor(0xFFD0D0D0);
}  // namespace

NetwordImg::NetwordImg(const app::ViewKit& kit, QString url, QSizeF size, QGraphicsItem* parent)
    : QGraphicsObject(parent), url_(std::move(url)), size_(size), loader_(kit.images) {
  // 40 % of the shorter side, held within 10 to 40: a 60 x 50 box gives 20, a 200 x 150 box would
  // give 60 and is cut to 40.
  const double d = std::clamp(std::min(size.width(), size.height()) * 0.4, 10.0, 40.0);
  spinner_ = new Spinner(kit.scheduler, d, kSpinnerColour, std::max(2.0, d / 10), this);
  placeSpinner();
  // Built under a parent that is already in a scene, the item never hears ItemSceneHasChanged:
  // the base class joined the scene before this class existed.
  if (scene()) start();
}

NetwordImg::~NetwordImg() {
  // The load callback captures this, so it must not run once the item is gone.
  request_.cancel();
}

void NetwordImg::setUrl(const QString& url) {
  // A failed load also counts as started, so passing the same URL again does not retry it.
  if (url == url_ && started_) return;
  url_ = url;
  // Cancelled first, so a late result for the old URL cannot replace the new picture.
  request_.cancel();
  started_ = false;
  start();
}

void NetwordImg::setFit(Fit fit) {
  fit_ = fit;
  update();
}

void NetwordImg::setSize(QSizeF size) {
  // Must come before size_ changes, because boundingRect reads size_ and the scene needs the old
  // area to update its index.
  prepareGeometryChange();
  size_ = size;
  placeSpinner();
}

bool NetwordImg::spinnerShown() const {
  return spinner_->isVisible();
}

void NetwordImg::placeSpinner() {
  const QRectF r = spinner_->boundingRect();
  spinner_->setPos(size_.width() / 2 - r.width() / 2, size_.height() / 2 - r.height() / 2);
}

QVariant NetwordImg::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Qt also sends this change when the item leaves a scene, with scene() null by then. The
  // started_ check keeps a move to another scene from loading again.
  if (change == ItemSceneHasChanged && scene() && !started_) start();
  return QGraphicsObject::itemChange(change, value);
}

void NetwordImg::start() {
  if (!scene()) return;
  started_ = true;
  // A blank URL fails at once without asking the loader.
  if (url_.trimmed().isEmpty()) {
    show(State::Failed, {});
    return;
  }
  if (auto image = loader_->cached(url_)) {
    show(State::Loaded, *image);
    return;
  }
  show(State::Loading, {});
  request_ = loader_->load(url_, [this](const engine::ImageResult& result) {
    show(result.ok() ? State::Loaded : State::Failed, result.image);
  });
}

void NetwordImg::show(State state, const QImage& image) {
  state_ = state;
  image_ = image;
  spinner_->setVisible(state == State::Loading);
  update();
}

void NetwordImg::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = boundingRect();
  if (state_ == State::Loaded) {
    if (fit_ == Fit::Cover)
      drawImageCover(*p, image_, box);
    else
      drawImageContain(*p, image_, box);
  } else if (state_ == State::Failed) {
    // The error picture fills the width, centred, cut to the box.
    const QImage error = assetImage(errorPicture);
    if (error.isNull() || error.width() == 0) return;
    // Height that keeps the picture's proportions at full box width: a 400 x 300 picture in a 200
    // x 100 box becomes 150 high, starts at y = -25 and loses 25 at the top and bottom to the
    // clip.
    const double h = box.width() * error.height() / error.width();
    p->save();
    p->setClipRect(box, Qt::IntersectClip);
    p->drawImage(QRectF(0, box.center().y() - h / 2, box.width(), h), error);
    p->restore();
  }
}
