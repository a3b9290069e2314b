#pragma once

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/media/audio_player.h"

namespace engine {

/// A sound effect on a machine without an audio output device: loading checks that the file can
/// be read, playing does nothing.
class SilentAudioPlayer : public AudioPlayer {
 public:
  explicit SilentAudioPlayer(Scheduler& scheduler) : scheduler_(&scheduler) {}
  ~SilentAudioPlayer() override { delivery_.cancel(); }

  void load(const QString& path, LoadDone done) override;
  void play() override {}
  void release() override;
  bool released() const override { return released_; }

 private:
  Scheduler* scheduler_;
  Handle delivery_;
  bool released_ = false;
};

}  // namespace engine
