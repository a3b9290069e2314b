/*
 * Checks the file inside load but posts the result for a later turn. After release a load still
 * reports, as a failure, whatever the file is like.
 */
#include "engine/media/silent_audio_player.h"

#include <QFileInfo>

namespace engine {

void SilentAudioPlayer::load(const QString& path, LoadDone done) {
  const QFileInfo file(path);
  const bool ok = !released_ && file.isFile() && file.isReadable();
  const QString error = ok ? QString() : QStringLiteral("cannot read ") + path;
  delivery_ = scheduler_->post([done = std::move(done), ok, error] {
    if (done) done(ok, error);
  });
}

void SilentAudioPlayer::release() {
  released_ = true;
  delivery_.cancel();
}

}  // namespace engine
