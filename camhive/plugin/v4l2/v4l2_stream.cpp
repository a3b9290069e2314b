/*
 * Maps the driver's buffers and moves frames through them: each step waits for a filled buffer,
 * converts it, passes the picture on and queues the buffer again. One thread calls step
 * repeatedly, and another may call requestStop, which sets a flag and wakes the poll. A long
 * silence restarts streaming on the same mappings, while a lasting error ends it. Stepping must be
 * over before the stream is destroyed, because destruction unmaps the memory that the converter
 * reads.
 */
#include "camhive/plugin/v4l2/v4l2_stream.h"

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace camhive {

namespace {
// Consecutive EIO results (which drivers also use for a passing signal loss) before giving up.
constexpr int kMaxIoErrors = 30;
}  // namespace

std::unique_ptr<V4l2Stream> V4l2Stream::start(std::shared_ptr<V4l2Syscalls> sys, int fd,
                                              const V4l2Format& format, std::string deviceName,
                                              LogSink log, std::string& error) {
  // The object exists before anything is mapped, so when setup fails halfway its destructor undoes
  // the steps already taken.
  std::unique_ptr<V4l2Stream> stream(
      new V4l2Stream(std::move(sys), fd, format, std::move(deviceName), std::move(log)));
  if (!stream->mapAndQueue(error)) return nullptr;
  return stream;
}

// The poll timeout is five frame periods kept within 100 to 2000 ms: a 33 ms period gives 165, a
// 10 ms period gives 100 and a 1000 ms period gives 2000.
V4l2Stream::V4l2Stream(std::shared_ptr<V4l2Syscalls> sys, int fd, const V4l2Format& format,
                       std::string deviceName, LogSink log)
    : sys_(std::move(sys)),
      fd_(fd),
      format_(format),
      name_(std::move(deviceName)),
      log_(std::move(log)),
      pollTimeout_(std::clamp(format.framePeriod * 5, std::chrono::milliseconds(100),
                              std::chrono::milliseconds(2000))),
      drops_(name_, log_) {}

bool V4l2Stream::mapAndQueue(std::string& error) {
  // Reads errno, so it has to be called straight after the failing call.
  const auto failed = [&](const char* what) {
    error = std::string(what) + ": " + errnoText(errno);
    return false;
  };
  v4l2_requestbuffers request{};
  request.count = bufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (retryIoctl(*sys_, fd_, VIDIOC_REQBUFS, &request) < 0) return failed("VIDIOC_REQBUFS");
  // The driver may grant a different number than requested, so the loop below runs to the granted
  // count. With a single buffer the driver would have nothing to fill while a frame is being
  // converted.
  if (request.count < 2) {
    error = "the device granted too few buffers";
    return false;
  }
  for (unsigned i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = i;
    if (retryIoctl(*sys_, fd_, VIDIOC_QUERYBUF, &buffer) < 0) return failed("VIDIOC_QUERYBUF");
    void* address = sys_->mmap(buffer.length, fd_, off_t(buffer.m.offset));
    if (address == MAP_FAILED) return failed("mmap");
    buffers_.push_back({address, buffer.length});
  }
  for (unsigned i = 0; i < buffers_.size(); ++i)
    if (!queue(i)) return failed("VIDIOC_QBUF");
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (retryIoctl(*sys_, fd_, VIDIOC_STREAMON, &type) < 0) return failed("VIDIOC_STREAMON");
  // Set before the wake descriptor is opened, so a failure there still makes the destructor turn
  // streaming off.
  streaming_ = true;
  wakeFd_ = sys_->openWake();
  if (wakeFd_ < 0) return failed("eventfd");
  return true;
}

// Streaming stops first so the driver no longer fills the buffers, then they are unmapped, and
// only then freed, since a driver can refuse to free buffers that are still mapped.
V4l2Stream::~V4l2Stream() {
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (streaming_) retryIoctl(*sys_, fd_, VIDIOC_STREAMOFF, &type);
  for (const Buffer& buffer : buffers_) sys_->munmap(buffer.address, buffer.length);
  if (!buffers_.empty()) {
    // The count stays zero, which tells the driver to release its buffers.
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    retryIoctl(*sys_, fd_, VIDIOC_REQBUFS, &request);
  }
  if (wakeFd_ >= 0) sys_->close(wakeFd_);
}

bool V4l2Stream::queue(unsigned index) {
  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  buffer.index = index;
  return retryIoctl(*sys_, fd_, VIDIOC_QBUF, &buffer) == 0;
}

// The flag is set before the wake, so a step roused by it already sees the request. A step that
// has not reached poll yet finds the flag or a readable wake descriptor and does not wait out the
// timeout.
void V4l2Stream::requestStop() {
  stopRequested_ = true;
  if (wakeFd_ >= 0) sys_->wake(wakeFd_);
}

V4l2Stream::Step V4l2Stream::step(const FrameCallback& onFrame) {
  if (stopRequested_) return Step::Stopped;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int ready = sys_->poll(fds, 2, int(pollTimeout_.count()));
  // The stop is checked before the camera's result, so a frame that became ready at the same
  // moment is not delivered.
  if (stopRequested_ || (ready > 0 && (fds[1].revents & POLLIN))) {
    sys_->drainWake(wakeFd_);
    return Step::Stopped;
  }
  if (ready < 0) return errno == EINTR ? Step::Idle : fail("poll");
  if (ready == 0) {
    // Only silent polls in a row count, because a dequeued buffer sets the counter back to zero.
    if (++timeouts_ < stallPolls) return Step::Idle;
    log_("⚠️ Camera '" + name_ + "' delivered no frame for " +
         std::to_string(pollTimeout_.count() * timeouts_) + " ms; restarting the stream.");
    return restart();
  }

  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  // Poll also returns a positive count for error conditions on the camera's descriptor, so the
  // dequeue is what tells a filled buffer from a failure.
  if (retryIoctl(*sys_, fd_, VIDIOC_DQBUF, &buffer) < 0) {
    if (errno == EAGAIN) return Step::Idle;
    // The first 29 EIO results in a row are tolerated and the 30th ends the capture. Only a
    // successful dequeue clears this count; a poll timeout does not.
    if (errno == EIO && ++ioErrors_ < kMaxIoErrors) return Step::Idle;
    return fail("VIDIOC_DQBUF");
  }
  timeouts_ = 0;
  ioErrors_ = 0;
  if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR))
    deliver(buffers_[buffer.index], buffer, onFrame);
  // The buffer goes back only after delivery, since the converter reads straight from the mapped
  // memory and the driver could overwrite it. Buffers flagged as damaged and frames that were
  // dropped are returned too, or the driver would gradually run out. A slow callback keeps its
  // buffer out of the queue for as long as it runs.
  if (!queue(buffer.index)) return fail("VIDIOC_QBUF");
  return Step::Frame;
}

void V4l2Stream::deliver(const Buffer& mapped, const v4l2_buffer& buffer,
                         const FrameCallback& onFrame) {
  // A bad frame is dropped, counted and logged, and the next one is taken.
  drops_.guard([&] {
    // The driver's byte count is capped at the mapped length so the converter cannot read beyond
    // the mapping.
    const std::size_t used = std::min<std::size_t>(buffer.bytesused, mapped.length);
    BgraImage image;
    if (!converter_.convert(format_.fourcc, static_cast<const std::uint8_t*>(mapped.address), used,
                            format_.width, format_.height, format_.bytesPerLine, image)) {
      drops_.note(converter_.rejection());
      return;
    }
    image.captureTime = captureTime(buffer);
    image.sequence = std::int64_t(buffer.sequence);
    onFrame(image);
  });
}

engine::SteadyTime V4l2Stream::captureTime(const v4l2_buffer& buffer) {
  // Drivers stamp buffers on the monotonic clock when they say so; otherwise the dequeue instant
  // is the best there is.
  if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC &&
      (buffer.timestamp.tv_sec != 0 || buffer.timestamp.tv_usec != 0))
    return std::chrono::seconds(buffer.timestamp.tv_sec) +
           std::chrono::microseconds(buffer.timestamp.tv_usec);
  // A monotonic stamp of exactly zero also ends up here, being treated as not filled in.
  return engine::steadyClockNow();
}

// Clearing the counter gives the restarted stream a full run of silent polls before the next
// attempt. The buffers stay mapped throughout.
V4l2Stream::Step V4l2Stream::restart() {
  timeouts_ = 0;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // Stream-off hands every buffer back, so all of them are queued again before stream-on.
  if (retryIoctl(*sys_, fd_, VIDIOC_STREAMOFF, &type) < 0) return fail("VIDIOC_STREAMOFF");
  // Stays false until stream-on succeeds, so after a failure in between the destructor does not
  // turn streaming off a second time.
  streaming_ = false;
  for (unsigned i = 0; i < buffers_.size(); ++i)
    if (!queue(i)) return fail("VIDIOC_QBUF");
  if (retryIoctl(*sys_, fd_, VIDIOC_STREAMON, &type) < 0) return fail("VIDIOC_STREAMON");
  streaming_ = true;
  return Step::Idle;
}

// Expects errno from the call that just failed. The returned Ended makes the capture thread leave
// its loop, while the mappings remain until the stream is destroyed.
V4l2Stream::Step V4l2Stream::fail(const char* what) {
  if (errno == ENODEV)
    log_("❌ Camera '" + name_ + "' disconnected; capture stopped, the last frame stays.");
  else
    log_("❌ Camera '" + name_ + "' capture failed (" + what + "): " + errnoText(errno));
  return Step::Ended;
}

}  // namespace camhive
