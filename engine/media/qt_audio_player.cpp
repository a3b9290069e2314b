#include "engine/media/qt_audio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "engine/media/media_load_watch.h"

namespace engine {

QtAudioPlayer::QtAudioPlayer(Scheduler& scheduler) : scheduler_(&scheduler) {}

QtAudioPlayer::~QtAudioPlayer() {
  timeout_.cancel();
  delivery_.cancel();
  if (player_) player_->disconnect();
}

void QtAudioPlayer::load(const QString& path, LoadDone done) {
  if (released_ || player_) {
    // One file per player: a second load, or a load after release, fails.
    delivery_ = scheduler_->post([done = std::move(done)] {
      if (done) done(false, QStringLiteral("player already used"));
    });
    return;
  }
  done_ = std::move(done);
  player_ = std::make_unique<QMediaPlayer>();
  output_ = std::make_unique<QAudioOutput>();
  player_->setAudioOutput(output_.get());
  watchMediaLoad(*player_, [this](bool ok, const QString& error) { finish(ok, error); });
  timeout_ = scheduler_->after(kLoadTimeout, [this] { finish(false, QStringLiteral("time-out")); });
  player_->setSource(QUrl::fromLocalFile(path));
}

void QtAudioPlayer::finish(bool ok, const QString& error) {
  if (!done_) return;  // reported already
  timeout_.cancel();
  loaded_ = ok;
  // Deliver on a later turn: Qt may report a missing file from inside setSource.
  delivery_ = scheduler_->post([done = std::move(done_), ok, error] { done(ok, error); });
  done_ = nullptr;
}

void QtAudioPlayer::play() {
  if (released_ || !loaded_ || !player_) return;
  // Restarting a sound that is still playing starts it over instead of overlapping it.
  player_->setPosition(0);
  player_->play();
}

void QtAudioPlayer::release() {
  if (released_) return;
  released_ = true;
  loaded_ = false;
  done_ = nullptr;
  timeout_.cancel();
  delivery_.cancel();
  if (player_) {
    player_->disconnect();
    player_->stop();
  }
  player_.reset();
  output_.reset();
}

}  // namespace engine
