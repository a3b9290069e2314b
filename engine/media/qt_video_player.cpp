/*
 * Plays one clip per object. initialize attaches a QMediaPlayer to the sink and starts loading,
 * the load watch reports to finish, and finish posts the caller's callback through the scheduler.
 * play works only after a successful load. The sink lives as long as this object, so release
 * detaches and destroys the player but leaves the sink in place.
 */
#include "engine/media/qt_video_player.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "engine/media/media_load_watch.h"

namespace engine {

QtVideoPlayer::QtVideoPlayer(Scheduler& scheduler)
    : scheduler_(&scheduler), sink_(std::make_unique<QVideoSink>()) {
  QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(),
                   [this](const QVideoFrame& frame) {
                     // Clips without a size in their metadata get it from the first frame.
                     if (!size_.isValid() && frame.size().isValid()) size_ = frame.size();
                   });
}

// The signal lambdas hold a raw pointer to this object, so they are disconnected before any member
// goes away.
QtVideoPlayer::~QtVideoPlayer() {
  delivery_.cancel();
  if (player_) player_->disconnect();
  sink_->disconnect();
  player_.reset();
}

void QtVideoPlayer::initialize(const QString& path, InitDone done) {
  if (released_ || player_) {
    delivery_ = scheduler_->post([done = std::move(done)] {
      if (done) done(false, QStringLiteral("player already used"));
    });
    return;
  }
  done_ = std::move(done);
  player_ = std::make_unique<QMediaPlayer>();
  player_->setVideoSink(sink_.get());
  watchMediaLoad(*player_, [this](bool ok, const QString& error) { finish(ok, error); });
  QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, player_.get(),
                   [this](QMediaPlayer::PlaybackState state) {
                     playing_ = state == QMediaPlayer::PlayingState;
                   });
  player_->setSource(QUrl::fromLocalFile(path));
}

void QtVideoPlayer::finish(bool ok, const QString& error) {
  // A failed load can be reported by both the status and the error signal; done_ is empty after
  // the first report, so later ones stop here.
  if (!done_) return;
  if (ok) {
    // A size from the metadata replaces one already taken from a frame.
    const QSize meta = player_->metaData().value(QMediaMetaData::Resolution).toSize();
    if (meta.isValid() && !meta.isEmpty()) size_ = meta;
    initialized_ = true;
  }
  // Deliver on a later turn: Qt may report a missing file from inside setSource.
  delivery_ = scheduler_->post([done = std::move(done_), ok, error] { done(ok, error); });
  done_ = nullptr;
}

void QtVideoPlayer::play() {
  if (released_ || !initialized_) return;
  player_->play();
  // Set without waiting for the state signal, which overwrites it later, for example when the clip
  // ends.
  playing_ = true;
}

void QtVideoPlayer::pause() {
  if (released_ || !player_) return;
  player_->pause();
  playing_ = false;
}

void QtVideoPlayer::release() {
  if (released_) return;
  released_ = true;
  initialized_ = false;
  playing_ = false;
  done_ = nullptr;
  delivery_.cancel();
  if (!player_) return;
  player_->disconnect();
  player_->stop();
  player_->setVideoSink(nullptr);
  player_.reset();
}

double QtVideoPlayer::aspectRatio() const {
  // A 1920 by 1080 clip gives about 1.78; without a load or a usable size, and after release, the
  // answer is 1.
  if (!initialized_ || !size_.isValid() || size_.height() <= 0) return 1.0;
  return double(size_.width()) / double(size_.height());
}

}  // namespace engine
