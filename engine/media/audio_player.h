#pragma once

#include <QString>
#include <functional>

namespace engine {

/// One sound effect: a file loaded once, played from its start on demand. UI thread only.
class AudioPlayer {
 public:
  /// How a load ended; `error` says why when `ok` is false.
  using LoadDone = std::function<void(bool ok, const QString& error)>;

  virtual ~AudioPlayer() = default;

  /// Loads the file at `path` (an absolute path). `done` runs exactly once, on a later turn of the
  /// UI thread (never inside this call), unless the player is released or destroyed first.
  virtual void load(const QString& path, LoadDone done) = 0;
  /// Rewinds to the start and plays, without waiting for the sound to start or end. Nothing
  /// before the load succeeded, or after release.
  virtual void play() = 0;
  /// Stops and frees the player's decoder and output; play does nothing afterwards.
  virtual void release() = 0;
  virtual bool released() const = 0;
};

/// True when the system offers at least one audio output device.
bool hasAudioOutput();

}  // namespace engine
