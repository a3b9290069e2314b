/*
 * Forwards a player's status and error signals to one callback. The player is also the context
 * object of both connections, so they end when it is destroyed or disconnected.
 */
#include "engine/media/media_load_watch.h"

#include <QMediaPlayer>

namespace engine {

void watchMediaLoad(QMediaPlayer& player,
                    std::function<void(bool ok, const QString& error)> onEnd) {
  QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player,
                   [onEnd](QMediaPlayer::MediaStatus status) {
                     // Other states, such as loading or buffering, report nothing.
                     if (status == QMediaPlayer::LoadedMedia) onEnd(true, {});
                     if (status == QMediaPlayer::InvalidMedia)
                       onEnd(false, QStringLiteral("invalid media"));
                   });
  QObject::connect(&player, &QMediaPlayer::errorOccurred, &player,
                   [onEnd](QMediaPlayer::Error, const QString& text) { onEnd(false, text); });
}

}  // namespace engine
