#pragma once

#include <QString>
#include <functional>

class QVideoSink;

namespace engine {

/// Plays one clip from a file into a video sink: initialise, play, pause, release, and the clip's
/// aspect ratio. UI thread only.
class VideoPlayer {
 public:
  /// How initialisation ended; `error` says why when `ok` is false.
  using InitDone = std::function<void(bool ok, const QString& error)>;

  virtual ~VideoPlayer() = default;

  /// Opens the clip at `path` (an absolute path). `done` runs exactly once, on a later turn of
  /// the UI thread, unless the player is released or destroyed first.
  virtual void initialize(const QString& path, InitDone done) = 0;
  /// Starts or resumes playback (once initialised); the clip is not looped.
  virtual void play() = 0;
  virtual void pause() = 0;
  /// Stops and frees the decoder; every later call does nothing. May throw std::exception when
  /// the decoder refuses to stop.
  virtual void release() = 0;

  virtual bool isInitialized() const = 0;
  virtual bool isPlaying() const = 0;
  /// Width ÷ height of the clip's picture; 1 until initialisation completed.
  virtual double aspectRatio() const = 0;
  /// The sink the player's frames go to; null for a player that shows nothing.
  virtual QVideoSink* videoSink() = 0;
};

}  // namespace engine
