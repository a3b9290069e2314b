#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/frame_drops.h"
#include "camhive/plugin/virtual/flight_plan.h"
#include "camhive/plugin/virtual/scene_renderer.h"
#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// One simulated camera device. It streams at the configured frame rate on its own thread with
/// real time, or, with a manual clock, only when `step` is called. Like a real camera it can be
/// held by one session at a time. Thread-safe.
class SyntheticCamera {
 public:
  SyntheticCamera(int number, const SyntheticOptions& options,
                  std::shared_ptr<const MarkerAtlas> atlas);
  ~SyntheticCamera();
  SyntheticCamera(const SyntheticCamera&) = delete;
  SyntheticCamera& operator=(const SyntheticCamera&) = delete;

  std::string name() const { return name_; }
  std::vector<PixelFormat> formats() const { return options_.formats; }
  const FlightPlan& plan() const { return plan_; }
  /// Claims the camera for one session; false while another session holds it.
  bool acquire();
  void relinquish();

  bool setFormat(const PixelFormat& format, std::string& error);
  PixelFormat activeFormat() const;
  bool start(FrameCallback onFrame, std::string& error);
  /// Once it returns, no frame is being delivered and none will be until the next start.
  void stop();
  /// Manual clock: renders the next frame and delivers it on the calling thread. False when the
  /// camera is not streaming.
  bool step();
  /// Frames rendered since the stream started (the index of the next frame).
  std::int64_t frameIndex() const;

 private:
  void run();
  /// Renders and hands on one frame; a frame that throws on its way is dropped, counted and
  /// logged. Caller holds deliveryMutex_.
  void deliver(std::int64_t frame, const FrameCallback& onFrame);
  /// When frame `frame` of the running stream is captured.
  engine::SteadyTime frameInstant(std::int64_t frame) const;

  const int number_;
  const std::string name_;
  const SyntheticOptions options_;
  const FlightPlan plan_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool held_ = false;                  // guarded by mutex_
  bool streaming_ = false;             // guarded by mutex_
  PixelFormat format_;                 // guarded by mutex_
  FrameCallback onFrame_;              // guarded by mutex_
  std::int64_t nextFrame_ = 0;         // guarded by mutex_
  engine::SteadyTime streamStart_{0};  // set by start, before any frame is delivered
  std::thread thread_;                 // started and joined under controlMutex_

  std::mutex controlMutex_;   // serialises start and stop
  std::mutex deliveryMutex_;  // held while a frame is rendered and delivered
  SceneRenderer renderer_;    // guarded by deliveryMutex_
  FrameDrops drops_;          // guarded by deliveryMutex_
};

/// A session's handle on a SyntheticCamera: holds the camera while it lives.
class SyntheticDevice : public CaptureDevice {
 public:
  explicit SyntheticDevice(std::shared_ptr<SyntheticCamera> camera);
  ~SyntheticDevice() override;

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
  std::shared_ptr<SyntheticCamera> camera_;
};

}  // namespace camhive
