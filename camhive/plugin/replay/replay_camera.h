#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/frame_drops.h"
#include "camhive/plugin/replay/replay_options.h"
#include "engine/media/video_file_reader.h"

namespace camhive {

/// One video file played as a camera device: from the start of the file at its own frame rate on
/// a capture thread of its own (or, with a manual clock, one frame per `step`). Each frame is
/// captured at the stream's start plus its presentation time and numbered by its position in the
/// stream. Like a real camera it can be held by one session at a time. Thread-safe.
class ReplayCamera {
 public:
  /// Reads the file's first frame to learn its size; `problem()` says why it cannot be played.
  ReplayCamera(int number, std::string path, const ReplayOptions& options);
  ~ReplayCamera();
  ReplayCamera(const ReplayCamera&) = delete;
  ReplayCamera& operator=(const ReplayCamera&) = delete;

  std::string name() const { return name_; }
  const std::string& path() const { return path_; }
  /// Empty when the file plays; otherwise what is wrong with it, naming the file.
  const std::string& problem() const { return problem_; }
  /// The file's own frame size (none when it cannot be played).
  std::vector<PixelFormat> formats() const;

  bool acquire();
  void relinquish();

  bool setFormat(const PixelFormat& format, std::string& error);
  bool start(FrameCallback onFrame, std::string& error);
  /// Once it returns, no frame is being delivered and none will be until the next start.
  void stop();
  /// Manual clock: decodes the next frame and delivers it on the calling thread. False when the
  /// camera is not streaming or the file has ended (without looping).
  bool step();

 private:
  // A decoded frame ready to go out.
  struct Ready {
    engine::SteadyTime offset{0};  // from the stream's start
    std::int64_t sequence = 0;
  };

  void run();
  /// Decodes the next frame into `frame_` (starting over at the end when looping, skipping frames
  /// that cannot be decoded); false at the end. A failure that throws ends the file's play (what
  /// the reader holds then is unknown) and is counted and logged. Caller holds deliveryMutex_ or
  /// is the capture thread.
  bool advance(Ready& ready);
  bool readNext(Ready& ready);  // advance without the guard
  /// Hands `frame_` on; a frame that throws on its way is dropped, counted and logged.
  void deliver(engine::SteadyTime captureTime, std::int64_t sequence, const FrameCallback& onFrame);
  void log(const std::string& line) const;

  const int number_;
  const std::string path_;
  const std::string name_;
  const ReplayOptions options_;
  std::string problem_;
  PixelFormat format_;
  engine::SteadyTime period_{0};  // one frame at the file's nominal rate

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool held_ = false;                  // guarded by mutex_
  bool streaming_ = false;             // guarded by mutex_
  FrameCallback onFrame_;              // guarded by mutex_
  engine::SteadyTime streamStart_{0};  // guarded by mutex_
  std::thread thread_;                 // started and joined under controlMutex_

  std::mutex controlMutex_;   // serialises start and stop
  std::mutex deliveryMutex_;  // held while a frame is decoded and delivered with a manual clock

  // The playing state; used by one thread at a time (the capture thread, or step under
  // deliveryMutex_), reset by start before that thread begins.
  engine::VideoFileReader reader_;
  engine::DecodedVideoFrame frame_;
  std::int64_t nextSequence_ = 0;
  engine::SteadyTime loopOffset_{0};  // added to presentation times in the current pass
  engine::SteadyTime passLength_{0};  // the last frame's time in this pass plus one period
  std::int64_t damagedSeen_ = 0;
  bool ended_ = false;
  FrameDrops drops_;
};

/// A session's handle on a ReplayCamera: holds the camera while it lives.
class ReplayDevice : public CaptureDevice {
 public:
  explicit ReplayDevice(std::shared_ptr<ReplayCamera> camera);
  ~ReplayDevice() override;

  std::string name() const override { return camera_->name(); }
  std::vector<PixelFormat> formats() const override { return camera_->formats(); }
  bool setFormat(const PixelFormat& format, std::string& error) override {
    return camera_->setFormat(format, error);
  }
  bool start(FrameCallback onFrame, std::string& error) override {
    return camera_->start(std::move(onFrame), error);
  }
  void stop() override { camera_->stop(); }

 private:
  std::shared_ptr<ReplayCamera> camera_;
};

}  // namespace camhive
