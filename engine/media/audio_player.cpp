/*
 * Asks Qt for the current output devices on every call, caching nothing.
 */
#include "engine/media/audio_player.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace engine {

bool hasAudioOutput() {
  return !QMediaDevices::audioOutputs().isEmpty();
}

}  // namespace engine
