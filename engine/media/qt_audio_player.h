#pragma once

#include <memory>

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/media/audio_player.h"

class QAudioOutput;
class QMediaPlayer;

namespace engine {

/// A sound effect played through Qt Multimedia: one QMediaPlayer with its own QAudioOutput (a
/// compressed file is not decoded by a player without an output attached). A load that reports
/// neither success nor failure within `kLoadTimeout` fails, so a stalled decoder cannot hold up
/// the loads queued behind it.
class QtAudioPlayer : public AudioPlayer {
 public:
  static constexpr Millis kLoadTimeout{10000};

  explicit QtAudioPlayer(Scheduler& scheduler);
  ~QtAudioPlayer() override;

  void load(const QString& path, LoadDone done) override;
  void play() override;
  void release() override;
  bool released() const override { return released_; }
  bool loaded() const { return loaded_; }

 private:
  void finish(bool ok, const QString& error);

  Scheduler* scheduler_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> output_;
  LoadDone done_;
  Handle timeout_;
  Handle delivery_;
  bool loaded_ = false;
  bool released_ = false;
};

}  // namespace engine
