/*
 * Runs a clip and a tick countdown side by side. onOpen creates the player, asks it to initialise
 * and starts the timer without waiting for the answer. That answer only places and plays the clip,
 * while onTick alone leads on. ended_ is shared by both paths: it stops further ticks and keeps a
 * late answer from starting playback.
 */
#include "app/pages/main_video_base.h"

#include <QPainter>
#include <QRandomGenerator>
#include <exception>

#include "app/pages/parts/video_view.h"
#include "app/state/app_context.h"
#include "engine/core/log.h"
#include "engine/media/qt_video_player.h"
#include "engine/platform/asset_path.h"

// Copies the slot's media and fills in just the functions it lacks. The default factory holds a
// pointer to the context's scheduler, which must outlive it.
VideoMedia VideoMedia::of(app::AppContext& context) {
  VideoMedia media;
  if (auto set = context.videoMediaSlot()) media = *set;
  if (!media.makePlayer) {
    engine::Scheduler* scheduler = &context.scheduler();
    media.makePlayer = [scheduler] { return std::make_unique<engine::QtVideoPlayer>(*scheduler); };
  }
  if (!media.randomInt)
    media.randomInt = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
  return media;
}

// clip_ is read from clips_ and randomNum_, so those must stay declared before it. A number
// outside the list gives an empty clip path.
MainVideoBase::MainVideoBase(app::AppContext& context, QStringList clips, int randomNum, int ticks)
    : Page(context.scheduler()),
      media_(VideoMedia::of(context)),
      clips_(std::move(clips)),
      randomNum_(randomNum),
      clip_(clips_.value(randomNum_)),
      countdown_(ticks),
      view_(new VideoView(this)) {
  view_->setOnFrame([this] { placeVideo(); });
}

MainVideoBase::~MainVideoBase() {
  releasePlayer();
}

QRectF MainVideoBase::boundingRect() const {
  return QRectF(QPointF(0, 0), viewSize());
}

void MainVideoBase::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->fillRect(boundingRect(), Qt::black);
}

// On a 1920 × 1080 view, r = 2 gives 1920 × 960 at y = 60, and r = 0.5 gives 1920 × 3840 at y = 0.
// On a 400 × 1000 view, r = 0.5 is not below the view's 0.4, so the box is 500 × 1000 at x = −50.
QRectF MainVideoBase::_getVideoPlayRatio(double r, QSizeF view) {
  if (!(r > 0)) r = 1;  // a player that reports nothing usable draws a square box
  const double viewRatio = view.height() > 0 ? view.width() / view.height() : 1;
  const double width = (r >= 1 || r < viewRatio) ? view.width() : view.height() * r;
  const double height = width / r;
  const double x = (view.width() - width) / 2;
  const double y = r >= 1 ? (view.height() - height) / 2 : 0;
  return QRectF(x, y, width, height);
}

QRectF MainVideoBase::videoRect() const {
  return QRectF(view_->pos(), view_->boundingRect().size());
}

void MainVideoBase::placeVideo() {
  const double r = player_ ? player_->aspectRatio() : 1.0;
  const QRectF box = _getVideoPlayRatio(r, viewSize());
  view_->setPos(box.topLeft());
  view_->setSize(box.size());
}

void MainVideoBase::onLayout(QSizeF) {
  placeVideo();
}

void MainVideoBase::onOpen() {
  engine::logText("randomNum=======" + QString::number(randomNum_) + "------" + clip_);
  player_ = media_.makePlayer();
  view_->attach(player_->videoSink());
  // A player that answers after the screen closed finds it gone.
  auto done = scope().guard([this](bool ok, const QString& error) {
    if (!ok) {
      // The screen stays black and still leads on when the countdown ends.
      engine::logLine("video failed", clip_ + " " + error);
      return;
    }
    placeVideo();
    update();
    // Beneath the next route the clip stays paused: a late initialisation does not start it.
    if (!ended_ && !covered()) player_->play();
  });
  player_->initialize(engine::assetPath(clip_), done);
  timer_ = scope().every(kTick, [this] { onTick(); });
}

void MainVideoBase::onTick() {
  if (ended_) return;
  --countdown_;
  update();
  if (countdown_ > 0) return;
  // Set before leadOn, so that no further tick can lead on a second time.
  ended_ = true;
  timer_.cancel();
  if (player_) player_->pause();
  leadOn();
}

void MainVideoBase::onCovered() {
  if (player_) player_->pause();
}

void MainVideoBase::onClose() {
  timer_.cancel();
  releasePlayer();
}

void MainVideoBase::releasePlayer() {
  // onClose and the destructor both come here; the later call finds no player and returns.
  if (!player_) return;
  // The view lets go of the sink while the player still exists. A standard exception from
  // release() is logged, so the reset below still runs.
  view_->attach(nullptr);
  try {
    player_->release();
  } catch (const std::exception& e) {
    engine::logText(QStringLiteral("视频注销===") + QString::fromUtf8(e.what()));
  }
  player_.reset();
}
