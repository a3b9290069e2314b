#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/plugin_log.h"
#include "camhive/plugin/v4l2/v4l2_stream.h"
#include "camhive/plugin/v4l2/v4l2_syscalls.h"

namespace camhive {

/// An opened V4L2 capture device node with its capture thread.
class V4l2Device : public CaptureDevice {
 public:
  /// Takes ownership of the open descriptor `fd`.
  V4l2Device(std::shared_ptr<V4l2Syscalls> sys, std::string name, int fd,
             std::vector<PixelFormat> formats, LogSink log);
  ~V4l2Device() override;

  std::string name() const override { return name_; }
  std::vector<PixelFormat> formats() const override { return formats_; }
  bool setFormat(const PixelFormat& format, std::string& error) override;
  bool start(FrameCallback onFrame, std::string& error) override;
  void stop() override;

 private:
  bool applyFormat(const PixelFormat& format, std::string& error);
  bool ensureFormat(std::string& error);
  std::chrono::milliseconds framePeriod();
  bool startStream(std::string& error);
  void stopStream();

  std::shared_ptr<V4l2Syscalls> sys_;
  const std::string name_;
  const int fd_;
  const std::vector<PixelFormat> formats_;
  LogSink log_;

  std::mutex controlMutex_;             // serialises setFormat, start and stop
  std::optional<V4l2Format> active_;    // guarded by controlMutex_
  FrameCallback onFrame_;               // guarded by controlMutex_
  std::unique_ptr<V4l2Stream> stream_;  // guarded by controlMutex_
  std::thread thread_;                  // guarded by controlMutex_; runs the stream's steps
};

}  // namespace camhive
