#pragma once

#include <QString>
#include <functional>

class QMediaPlayer;

namespace engine {

/// Reports once how loading `player`'s source ended: true when the media is loaded, false with
/// Qt's text when it is invalid or the player reports an error. Call before `setSource`.
void watchMediaLoad(QMediaPlayer& player, std::function<void(bool ok, const QString& error)> onEnd);

}  // namespace engine
