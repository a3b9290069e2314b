#pragma once

#include <QSize>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/media/video_player.h"

class QMediaPlayer;

namespace engine {

/// A clip played through Qt Multimedia (QMediaPlayer) into a QVideoSink that the view paints.
/// The aspect ratio comes from the clip's metadata once loaded, or from its first frame.
class QtVideoPlayer : public VideoPlayer {
 public:
  explicit QtVideoPlayer(Scheduler& scheduler);
  ~QtVideoPlayer() override;

  void initialize(const QString& path, InitDone done) override;
  void play() override;
  void pause() override;
  void release() override;

  bool isInitialized() const override { return initialized_; }
  bool isPlaying() const override { return playing_; }
  double aspectRatio() const override;
  QVideoSink* videoSink() override { return sink_.get(); }

 private:
  void finish(bool ok, const QString& error);

  Scheduler* scheduler_;
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QMediaPlayer> player_;
  InitDone done_;
  Handle delivery_;
  QSize size_;
  bool initialized_ = false;
  bool playing_ = false;
  bool released_ = false;
};

}  // namespace engine
