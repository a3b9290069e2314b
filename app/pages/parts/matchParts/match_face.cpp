/*
 * Keeps what one face shows and draws it through a cached picture. setUser() takes the participant
 * and, when the avatar has to change, loadAvatar() cancels the running request and picks a state;
 * showAvatar() stores state and image and controls the spinner. Both setUser() and showAvatar()
 * end in changed(), which drops the picture so that the next paint() runs the subclass's
 * paintFace(). Static helpers draw elided text and build partly rounded shapes.
 */
#include "app/pages/parts/matchParts/match_face.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/models/vos/user_vo.h"
#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"
#include "app/ui/rounded_clip.h"
#include "app/ui/spinner.h"
#include "app/untils/network_img.h"
#include "engine/ui/image_loader.h"

MatchFace::MatchFace(const app::ViewKit& kit, QSizeF size, bool informative, QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size), informative_(informative), kit_(kit) {}

MatchFace::~MatchFace() {
  // The load callback holds a bare this, so a running request must end with the face.
  request_.cancel();
}

void MatchFace::setUser(std::shared_ptr<const UserVo> user) {
  if (!informative_) return;
  const QString oldUrl = user_ ? user_->headerUrl : QString();
  user_ = std::move(user);
  const QString newUrl = user_ ? user_->headerUrl : QString();
  // The same URL keeps its image or failed state without a new request. A cell's turn sets null
  // first, so the old URL is then empty and the avatar is taken afresh.
  if (!user_ || newUrl != oldUrl || avatar_ == Avatar::None) loadAvatar();
  changed();
}

QString MatchFace::nicknameText() const {
  if (!informative_) return {};
  return user_ ? user_->nickname : kNobody;
}

QString MatchFace::idText() const {
  if (!informative_) return {};
  return user_ ? user_->uids : kNobody;
}

void MatchFace::loadAvatar() {
  request_.cancel();
  if (!user_) return showAvatar(Avatar::None, {});
  const QString url = user_->headerUrl;
  if (url.trimmed().isEmpty()) return showAvatar(Avatar::Failed, {});
  if (auto image = kit_.images->cached(url)) return showAvatar(Avatar::Loaded, *image);
  // Set before the request starts, so that Loading cannot overwrite a result that arrives at once.
  showAvatar(Avatar::Loading, {});
  request_ = kit_.images->load(url, [this](const engine::ImageResult& result) {
    showAvatar(result.ok() ? Avatar::Loaded : Avatar::Failed, result.image);
  });
}

void MatchFace::showAvatar(Avatar state, const QImage& image) {
  avatar_ = state;
  image_ = image;
  if (state == Avatar::Loading && !spinner_) {
    const QRectF square = avatarSquare();
    // A 50 × 50 square gives a spinner of 20 with a stroke of 2; a square of 120 would give 48 and
    // is held to 40.
    const double d = std::clamp(std::min(square.width(), square.height()) * 0.4, 8.0, 40.0);
    spinner_ = new Spinner(kit_.scheduler, d, QColor(0xFFD0D0D0), std::max(1.5, d / 10), this);
    spinner_->setPos(square.center() - QPointF(d / 2, d / 2));
  }
  if (spinner_) spinner_->setVisible(state == Avatar::Loading);
  changed();
}

void MatchFace::changed() {
  picture_.invalidate();
  update();
}

void MatchFace::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  picture_.draw(*painter, size_, [this](QPainter& p) { paintFace(p); });
}

void MatchFace::paintAvatar(QPainter& p, const QRectF& square, double radius) const {
  p.setPen(Qt::NoPen);
  p.fillPath(RoundedClip::path(square, radius), QColor::fromRgba(kLightGrey));
  // With nobody shown, or while the avatar loads, the grey square stands alone.
  if (!informative_ || (avatar_ != Avatar::Loaded && avatar_ != Avatar::Failed)) return;
  drawClippedRounded(p, square, radius, [&](QPainter& q) {
    if (avatar_ == Avatar::Loaded) {
      drawImageCover(q, image_, square);
      return;
    }
    // The error picture fills the width, centred.
    const QImage error = assetImage(NetwordImg::errorPicture);
    if (!error.isNull() && error.width() > 0) {
      // Keeps the proportions: a 200 × 100 picture in a square 60 wide gets a height of 30.
      const double h = square.width() * error.height() / error.width();
      q.drawImage(QRectF(square.left(), square.center().y() - h / 2, square.width(), h), error);
    }
  });
}

void MatchFace::drawElided(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                           QColor color, Qt::Alignment align) {
  const QFontMetricsF fm(font);
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, int(align | Qt::TextSingleLine),
             fm.elidedText(text, Qt::ElideRight, box.width()));
}

QPainterPath MatchFace::topRounded(const QRectF& r, double radius) {
  // Two corners share the width, but the height holds only one: 20 × 6 with radius 10 gives
  // min(10, 10, 6) = 6.
  const double rr = std::min({radius, r.width() / 2, r.height()});
  QPainterPath path;
  path.moveTo(r.bottomLeft());
  path.lineTo(r.left(), r.top() + rr);
  path.arcTo(QRectF(r.left(), r.top(), 2 * rr, 2 * rr), 180, -90);
  path.lineTo(r.right() - rr, r.top());
  path.arcTo(QRectF(r.right() - 2 * rr, r.top(), 2 * rr, 2 * rr), 90, -90);
  path.lineTo(r.bottomRight());
  path.closeSubpath();
  return path;
}

QPainterPath MatchFace::rightRounded(const QRectF& r, double radius) {
  // Here the two corners share the height instead: 50 × 20 with radius 30 gives 10.
  const double rr = std::min({radius, r.width(), r.height() / 2});
  QPainterPath path;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - rr, r.top());
  path.arcTo(QRectF(r.right() - 2 * rr, r.top(), 2 * rr, 2 * rr), 90, -90);
  path.lineTo(r.right(), r.bottom() - rr);
  path.arcTo(QRectF(r.right() - 2 * rr, r.bottom() - 2 * rr, 2 * rr, 2 * rr), 0, -90);
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  return path;
}
