/*
 * Holds the image for one address at a time, taken from the loader's cache or from a load it
 * starts, and drops the previous image and request on each change.
 */
#include "app/pages/parts/row_avatar.h"

#include <QPainter>

#include "app/ui/cover_image.h"
#include "app/ui/rounded_clip.h"
#include "app/untils/network_img.h"
#include "engine/ui/image_loader.h"

RowAvatar::RowAvatar(NetwordImg* view, std::function<void()> onLoaded)
    : view_(view), onLoaded_(std::move(onLoaded)) {}

RowAvatar::~RowAvatar() {
  request_.cancel();
}

void RowAvatar::setUrl(const QString& url) {
  if (url == url_) return;
  url_ = url;
  // Ends the old load first, so its late result cannot replace the new picture.
  request_.cancel();
  image_ = QImage();
  view_->setUrl(url);
  view_->setVisible(!url.isEmpty());
  if (url.isEmpty()) return;
  const std::shared_ptr<engine::ImageLoader>& loader = view_->loader();
  if (auto cached = loader->cached(url)) {
    // A cache hit does not run onLoaded_, so the caller has to redraw after setUrl itself.
    image_ = *cached;
    view_->setVisible(false);
    return;
  }
  request_ = loader->load(url, [this](const engine::ImageResult& result) {
    if (!result.ok()) return;  // the NetwordImg shows the error picture
    image_ = result.image;
    view_->setVisible(false);
    if (onLoaded_) onLoaded_();
  });
}

void RowAvatar::paint(QPainter& p, const QRectF& box, double radius) const {
  if (image_.isNull()) return;
  drawClippedRounded(p, box, radius, [&](QPainter& q) {
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImageCover(q, image_, box);
  });
}
