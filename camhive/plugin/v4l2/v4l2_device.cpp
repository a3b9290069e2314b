/*
 * Negotiates a format with the driver and runs a thread that steps a stream until it stops or
 * ends. The public calls that change state hold controlMutex_ from start to finish, and the
 * private helpers expect it to be held already. The capture thread never takes that lock itself,
 * so it can be joined while the lock is held. The frame callback runs on that thread and therefore
 * must not call setFormat or stop, which would make the thread join itself.
 */
#include "camhive/plugin/v4l2/v4l2_device.h"

#include <linux/videodev2.h>

#include <cerrno>

#include "camhive/plugin/v4l2/pixel_converter.h"

namespace camhive {

V4l2Device::V4l2Device(std::shared_ptr<V4l2Syscalls> sys, std::string name, int fd,
                       std::vector<PixelFormat> formats, LogSink log)
    : sys_(std::move(sys)),
      name_(std::move(name)),
      fd_(fd),
      formats_(std::move(formats)),
      log_(std::move(log)) {}

// The capture thread must be joined before the descriptor is closed, since it polls and dequeues
// on it.
V4l2Device::~V4l2Device() {
  stop();
  sys_->close(fd_);
}

bool V4l2Device::setFormat(const PixelFormat& format, std::string& error) {
  std::lock_guard lock(controlMutex_);
  const bool streaming = stream_ != nullptr;
  // Drivers refuse a new format while buffers are mapped, so the stream pauses around the change.
  if (streaming) stopStream();
  const std::optional<V4l2Format> previous = active_;
  bool ok = applyFormat(format, error);
  // A refused request may still have switched the driver to another size, while active_ keeps the
  // old one. Applying the previous format again brings the two back in line before the stream
  // restarts. Its own error is discarded so the caller sees why the requested format failed.
  if (!ok && previous) {
    std::string ignored;
    applyFormat({previous->width, previous->height, previous->fourcc}, ignored);
  }
  if (streaming) {
    std::string restartError;
    if (!startStream(restartError)) {
      log_("❌ Camera '" + name_ + "' could not restart after the format change: " + restartError);
      if (ok) error = restartError;
      ok = false;
    }
  }
  return ok;
}

bool V4l2Device::start(FrameCallback onFrame, std::string& error) {
  std::lock_guard lock(controlMutex_);
  if (stream_) {
    error = "already streaming";
    return false;
  }
  if (!ensureFormat(error)) return false;
  onFrame_ = std::move(onFrame);
  return startStream(error);
}

void V4l2Device::stop() {
  std::lock_guard lock(controlMutex_);
  stopStream();
  onFrame_ = nullptr;
}

bool V4l2Device::applyFormat(const PixelFormat& format, std::string& error) {
  v4l2_format request{};
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.fmt.pix.width = std::uint32_t(format.width);
  request.fmt.pix.height = std::uint32_t(format.height);
  request.fmt.pix.pixelformat = format.fourcc;
  request.fmt.pix.field = V4L2_FIELD_ANY;
  if (retryIoctl(*sys_, fd_, VIDIOC_S_FMT, &request) < 0) {
    error = "VIDIOC_S_FMT: " + errnoText(errno);
    return false;
  }
  // VIDIOC_S_FMT may succeed with adjusted values written back into the request. A request for
  // 1000x700 answered with 1280x720 is therefore a failure here, and active_ stays unchanged.
  const v4l2_pix_format& got = request.fmt.pix;
  if (int(got.width) != format.width || int(got.height) != format.height ||
      got.pixelformat != format.fourcc) {
    error = "the device chose " + std::to_string(got.width) + "x" + std::to_string(got.height) +
            " instead of " + std::to_string(format.width) + "x" + std::to_string(format.height);
    return false;
  }
  active_ =
      V4l2Format{format.width, format.height, format.fourcc, int(got.bytesperline), framePeriod()};
  return true;
}

bool V4l2Device::ensureFormat(std::string& error) {
  if (active_) return true;
  // Keep the device's current format when it is one we convert; otherwise take the first listed.
  v4l2_format current{};
  current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (retryIoctl(*sys_, fd_, VIDIOC_G_FMT, &current) == 0 &&
      PixelConverter::supports(current.fmt.pix.pixelformat) && current.fmt.pix.width > 0 &&
      current.fmt.pix.height > 0) {
    active_ =
        V4l2Format{int(current.fmt.pix.width), int(current.fmt.pix.height),
                   current.fmt.pix.pixelformat, int(current.fmt.pix.bytesperline), framePeriod()};
    return true;
  }
  if (formats_.empty()) {
    error = "the device offers no format that can be converted";
    return false;
  }
  return applyFormat(formats_.front(), error);
}

// Gives the time between frames in whole milliseconds, from which the stream derives its poll
// timeout. An interval of 1001/30000 s becomes 1001000 / 30000 = 33, and anything under a
// millisecond is raised to 1. Drivers that report no usable interval get 33.
std::chrono::milliseconds V4l2Device::framePeriod() {
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (retryIoctl(*sys_, fd_, VIDIOC_G_PARM, &parm) == 0 &&
      (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
    const v4l2_fract& t = parm.parm.capture.timeperframe;
    if (t.numerator > 0 && t.denominator > 0)
      return std::chrono::milliseconds(std::max<std::int64_t>(
          1, std::int64_t(t.numerator) * 1000 / std::int64_t(t.denominator)));
  }
  return std::chrono::milliseconds(33);
}

// Needs active_ to be set; start ensures that, and setFormat restarts only a stream that already
// had a format.
bool V4l2Device::startStream(std::string& error) {
  V4l2Format format = *active_;
  // A YUYV row takes two bytes per pixel, so a smaller stride from the driver is raised: 640
  // pixels need at least 1280 bytes. Otherwise the converter would reject each frame for its
  // stride.
  if (format.fourcc == V4L2_PIX_FMT_YUYV && format.bytesPerLine < format.width * 2)
    format.bytesPerLine = format.width * 2;
  stream_ = V4l2Stream::start(sys_, fd_, format, name_, log_, error);
  if (!stream_) return false;
  // The callback, log and name are copied so the thread never reads members guarded by the lock.
  // The stream is a bare pointer, valid because stopStream joins the thread before destroying it.
  thread_ = std::thread([stream = stream_.get(), onFrame = onFrame_, log = log_, name = name_] {
    for (;;) {
      // step() handles each frame's failures itself; this is the last guard, since an exception
      // leaving a thread ends the whole program.
      try {
        const V4l2Stream::Step step = stream->step(onFrame);
        if (step == V4l2Stream::Step::Stopped || step == V4l2Stream::Step::Ended) return;
      } catch (...) {
        try {
          log("❌ Camera '" + name + "' capture stopped by an unexpected error.");
        } catch (...) {
        }
        return;
      }
    }
  });
  return true;
}

// Does nothing without a stream. A thread that ended by itself leaves stream_ set, so start keeps
// answering "already streaming" until stop has run.
void V4l2Device::stopStream() {
  if (!stream_) return;
  stream_->requestStop();
  if (thread_.joinable()) thread_.join();
  stream_.reset();
}

}  // namespace camhive
