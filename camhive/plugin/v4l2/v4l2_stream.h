#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <linux/videodev2.h>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/frame_drops.h"
#include "camhive/plugin/plugin_log.h"
#include "camhive/plugin/v4l2/pixel_converter.h"
#include "camhive/plugin/v4l2/v4l2_syscalls.h"

namespace camhive {

/// The negotiated capture format of a V4L2 device.
struct V4l2Format {
  int width = 0;
  int height = 0;
  std::uint32_t fourcc = 0;
  int bytesPerLine = 0;
  std::chrono::milliseconds framePeriod{33};
};

/// One V4L2 streaming session over memory-mapped buffers. `step` runs one round of the capture
/// loop, so the capture thread is a loop over it and tests can drive it one round at a time.
class V4l2Stream {
 public:
  enum class Step {
    Frame,    // a buffer was dequeued (and delivered when it converted) and queued again
    Idle,     // nothing yet: interrupted, no buffer ready, or the poll timed out
    Stopped,  // stop was requested
    Ended,    // the device is gone or failed; the stream delivers nothing more
  };
  /// Consecutive poll time-outs after which the stream counts as stalled and is restarted.
  static constexpr int stallPolls = 6;
  static constexpr int bufferCount = 4;

  /// Maps the buffers and starts streaming; nullptr with `error` set on failure.
  static std::unique_ptr<V4l2Stream> start(std::shared_ptr<V4l2Syscalls> sys, int fd,
                                           const V4l2Format& format, std::string deviceName,
                                           LogSink log, std::string& error);
  /// Stops streaming and unmaps the buffers.
  ~V4l2Stream();
  V4l2Stream(const V4l2Stream&) = delete;
  V4l2Stream& operator=(const V4l2Stream&) = delete;

  /// Capture thread: waits for one buffer (or a stop request), converts and delivers it.
  Step step(const FrameCallback& onFrame);
  /// Any thread: makes the current or next `step` return Stopped.
  void requestStop();
  /// How long one poll waits: a few frame periods.
  std::chrono::milliseconds pollTimeout() const { return pollTimeout_; }
  /// Frames dropped so far, rejected by the converter or failing with an exception (read on the
  /// thread that runs `step`).
  std::uint64_t droppedFrames() const { return drops_.count(); }
  /// A dequeued buffer's capture instant on the monotonic clock: the driver's stamp when it is
  /// on that clock, else now.
  static engine::SteadyTime captureTime(const v4l2_buffer& buffer);

 private:
  struct Buffer {
    void* address = nullptr;
    std::size_t length = 0;
  };

  V4l2Stream(std::shared_ptr<V4l2Syscalls> sys, int fd, const V4l2Format& format,
             std::string deviceName, LogSink log);
  bool mapAndQueue(std::string& error);
  bool queue(unsigned index);
  void deliver(const Buffer& mapped, const v4l2_buffer& buffer, const FrameCallback& onFrame);
  Step restart();
  Step fail(const char* what);

  std::shared_ptr<V4l2Syscalls> sys_;
  int fd_;
  int wakeFd_ = -1;
  V4l2Format format_;
  std::string name_;
  LogSink log_;
  std::chrono::milliseconds pollTimeout_;
  std::vector<Buffer> buffers_;
  bool streaming_ = false;
  int timeouts_ = 0;
  int ioErrors_ = 0;
  FrameDrops drops_;  // capture thread only
  std::atomic<bool> stopRequested_{false};
  PixelConverter converter_;
};

}  // namespace camhive
