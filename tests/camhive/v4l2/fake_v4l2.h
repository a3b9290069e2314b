/*
 * Answers the system calls of a capture stream from memory, so that a test decides what each poll
 * and dequeue yields. The test adds nodes and pushes events; the code under test then opens a
 * node, sets its format, requests, maps and queues buffers, and loops over poll and VIDIOC_DQBUF.
 * Events form one queue shared by all nodes, while buffers and their owner are kept per node path,
 * so two descriptors on one node compete for them. One mutex guards the whole state, and one
 * condition variable serves both the blocked poll and the waiting test.
 */
#pragma once

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camhive/plugin/v4l2/v4l2_syscalls.h"

namespace camhive::testing {

/// One pixel format a fake node offers: a list of sizes, or a stepwise range.
struct FakeFormat {
  std::uint32_t fourcc = V4L2_PIX_FMT_YUYV;
  std::vector<std::pair<int, int>> sizes;
  // When set, this takes precedence: sizes is then neither enumerated nor checked.
  std::optional<v4l2_frmsize_stepwise> range;
};

/// A fake /dev/video node.
struct FakeNode {
  std::string path;
  std::string card;
  std::uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::vector<FakeFormat> formats;
  std::uint32_t fourcc = V4L2_PIX_FMT_YUYV;  // current format
  int width = 640;
  int height = 480;
};

/// One scripted happening on the stream, consumed by poll or VIDIOC_DQBUF in order.
struct FakeEvent {
  // poll consumes PollError and PollTimeout itself. For Frame and DequeueError it only reports the
  // descriptor readable and leaves the event for VIDIOC_DQBUF to take.
  enum Kind { Frame, PollError, PollTimeout, DequeueError } kind = Frame;
  std::vector<std::uint8_t> bytes;
  int error = 0;
  // Copied to the dequeued buffer, so V4L2_BUF_FLAG_ERROR here marks a frame as damaged.
  std::uint32_t flags = 0;

  static FakeEvent frame(std::vector<std::uint8_t> b, std::uint32_t f = 0) {
    return {Frame, std::move(b), 0, f};
  }
  static FakeEvent pollError(int e) { return {PollError, {}, e, 0}; }
  static FakeEvent timeout() { return {PollTimeout, {}, 0, 0}; }
  static FakeEvent dequeueError(int e) { return {DequeueError, {}, e, 0}; }
};

/// A scripted V4L2 driver behind the system-call seam. poll never waits for time: it answers from
/// the script, and with an empty script it blocks until the test pushes an event or a stop wakes
/// it. Thread-safe.
class FakeV4l2 : public V4l2Syscalls {
 public:
  void addNode(FakeNode node) {
    std::lock_guard lock(mutex_);
    nodes_.push_back(std::move(node));
  }
  void push(FakeEvent event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  /// Waits until the capture thread has used up the script and waits in poll. The limit only
  /// turns a hang into a failure.
  bool waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Both conditions are needed: just after a push, idle_ is still true until the blocked poll
    // has run again, and only the non-empty script shows that work is left.
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return idle_ && events_.empty(); });
  }
  /// The stream-control calls made so far ("S_FMT 640x480", "REQBUFS 4", "STREAMON", …).
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return int(std::count(calls_.begin(), calls_.end(), call));
  }
  int openDescriptors() const {
    std::lock_guard lock(mutex_);
    // Wake descriptors count too, so zero means that both kinds were closed.
    return int(fds_.size() + wakes_.size());
  }
  FakeNode node(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // The path must belong to an added node, as the result is dereferenced unchecked. The caller
    // gets a snapshot.
    return *findNode(path);
  }

  std::vector<std::string> videoNodes() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const FakeNode& n : nodes_) paths.push_back(n.path);
    return paths;
  }
  int open(const std::string& path, int) override {
    std::lock_guard lock(mutex_);
    if (!findNode(path)) return fail(ENOENT);
    // Opening a node twice succeeds; the conflict shows later, as EBUSY from VIDIOC_S_FMT or
    // VIDIOC_REQBUFS. Numbers only count up, so a closed descriptor is not handed out again and
    // later fails with EBADF.
    fds_[nextFd_] = path;
    return nextFd_++;
  }
  int close(int fd) override {
    std::lock_guard lock(mutex_);
    // A descriptor lives in just one of the two maps, so a sum of zero means it was not open.
    // Buffers and their owner stay with the node until VIDIOC_REQBUFS.
    if (fds_.erase(fd) + wakes_.erase(fd) == 0) return fail(EBADF);
    return 0;
  }
  int poll(pollfd* fds, nfds_t count, int) override {
    std::unique_lock lock(mutex_);
    for (;;) {
      int woken = 0;
      for (nfds_t i = 0; i < count; ++i) {
        fds[i].revents = 0;
        const auto wake = wakes_.find(fds[i].fd);
        // Wakes are checked before the script, so a stop gets through even with events pending.
        // The signal persists until drainWake, and each poll before that returns at once.
        if (wake != wakes_.end() && wake->second) {
          fds[i].revents = POLLIN;
          ++woken;
        }
      }
      if (woken) return woken;
      if (!events_.empty()) {
        const FakeEvent& next = events_.front();
        if (next.kind == FakeEvent::PollError) {
          const int e = next.error;
          events_.pop_front();
          return fail(e);
        }
        if (next.kind == FakeEvent::PollTimeout) {
          events_.pop_front();
          return 0;
        }
        // The capture descriptor must come first in fds. The event stays at the front, so polling
        // again without dequeuing gives the same answer.
        fds[0].revents = POLLIN;
        return 1;
      }
      // Announces idleness under the lock, then sleeps. Any notification leads back to the top of
      // the loop, where wakes and script are read afresh, so a spurious wake-up does no harm.
      idle_ = true;
      changed_.notify_all();
      changed_.wait(lock);
      idle_ = false;
    }
  }
  void* mmap(std::size_t length, int fd, off_t offset) override {
    std::lock_guard lock(mutex_);
    Stream& s = streams_[fds_.at(fd)];
    // Reverses the offset made by VIDIOC_QUERYBUF: buffer 2 has offset 2 << 20 = 2097152, which
    // shifts back to 2.
    const std::size_t index = std::size_t(offset) >> 20;
    if (index >= s.buffers.size() || length > s.buffers[index].size()) {
      errno = EINVAL;
      return MAP_FAILED;
    }
    // The memory belongs to the stream's vectors, which is why munmap has nothing to do. The
    // pointer holds until the next accepted VIDIOC_REQBUFS frees or replaces them.
    return s.buffers[index].data();
  }
  int munmap(void*, std::size_t) override { return 0; }
  int openWake() override {
    std::lock_guard lock(mutex_);
    wakes_[nextFd_] = false;
    return nextFd_++;
  }
  void wake(int fd) override {
    {
      std::lock_guard lock(mutex_);
      wakes_[fd] = true;
    }
    changed_.notify_all();
  }
  void drainWake(int fd) override {
    std::lock_guard lock(mutex_);
    wakes_[fd] = false;
  }

  int ioctl(int fd, unsigned long request, void* arg) override {
    std::lock_guard lock(mutex_);
    const auto open = fds_.find(fd);
    if (open == fds_.end()) return fail(EBADF);
    // Cannot be null: open accepts known paths only, and nodes are not removed.
    FakeNode& node = *findNode(open->second);
    Stream& stream = streams_[node.path];
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* caps = static_cast<v4l2_capability*>(arg);
        *caps = {};
        // The struct was zeroed and one byte is held back, so even a name that is cut off stays
        // terminated.
        std::strncpy(reinterpret_cast<char*>(caps->card), node.card.c_str(), sizeof caps->card - 1);
        caps->capabilities = node.caps | V4L2_CAP_DEVICE_CAPS;
        caps->device_caps = node.caps;
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        // EINVAL past the last index is how V4L2 ends an enumeration; the frame sizes below end
        // the same way.
        if (desc->index >= node.formats.size()) return fail(EINVAL);
        desc->pixelformat = node.formats[desc->index].fourcc;
        return 0;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        for (const FakeFormat& f : node.formats) {
          if (f.fourcc != size->pixel_format) continue;
          if (f.range) {
            if (size->index > 0) return fail(EINVAL);
            size->type = V4L2_FRMSIZE_TYPE_STEPWISE;
            size->stepwise = *f.range;
            return 0;
          }
          if (size->index >= f.sizes.size()) return fail(EINVAL);
          size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
          size->discrete = {std::uint32_t(f.sizes[size->index].first),
                            std::uint32_t(f.sizes[size->index].second)};
          return 0;
        }
        return fail(EINVAL);
      }
      case VIDIOC_G_FMT:
        describe(node, *static_cast<v4l2_format*>(arg));
        return 0;
      case VIDIOC_S_FMT: {
        // Allocated buffers pin the format, whichever descriptor asks. To change it, a stream must
        // first give them up with VIDIOC_REQBUFS and a count of 0.
        if (!stream.buffers.empty()) return fail(EBUSY);
        auto* format = static_cast<v4l2_format*>(arg);
        const v4l2_pix_format want = format->fmt.pix;
        if (offers(node, want.pixelformat, int(want.width), int(want.height))) {
          node.fourcc = want.pixelformat;
          node.width = int(want.width);
          node.height = int(want.height);
        }  // otherwise the driver keeps what it has, as drivers adjust a request
        describe(node, *format);
        // Logs the size in effect, not the one asked for: a refused 800x600 on a 640x480 node
        // reads "S_FMT 640x480".
        calls_.push_back("S_FMT " + std::to_string(node.width) + "x" + std::to_string(node.height));
        return 0;
      }
      case VIDIOC_G_PARM: {
        auto* parm = static_cast<v4l2_streamparm*>(arg);
        parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parm->parm.capture.timeperframe = {1, 30};
        return 0;
      }
      case VIDIOC_REQBUFS: {
        auto* req = static_cast<v4l2_requestbuffers*>(arg);
        if (stream.owner != -1 && stream.owner != fd) return fail(EBUSY);
        // Logs the requested count, before the cap of 4 below; a call refused as busy is not
        // logged.
        calls_.push_back("REQBUFS " + std::to_string(req->count));
        stream.queued.clear();
        stream.buffers.clear();
        // A count of 0 stops here, leaving the node free for another descriptor to claim.
        stream.owner = -1;
        if (req->count == 0) return 0;
        req->count = std::min(req->count, 4u);
        // Sized from the current format, so the format has to be set first.
        stream.buffers.assign(req->count, std::vector<std::uint8_t>(imageSize(node)));
        stream.owner = fd;
        return 0;
      }
      case VIDIOC_QUERYBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        if (buffer->index >= stream.buffers.size()) return fail(EINVAL);
        buffer->length = std::uint32_t(stream.buffers[buffer->index].size());
        buffer->m.offset = buffer->index << 20;
        return 0;
      }
      case VIDIOC_QBUF: {
        const unsigned index = static_cast<v4l2_buffer*>(arg)->index;
        if (index >= stream.buffers.size()) return fail(EINVAL);
        calls_.push_back("QBUF");
        stream.queued.push_back(index);
        return 0;
      }
      case VIDIOC_DQBUF:
        return dequeue(stream, *static_cast<v4l2_buffer*>(arg));
      case VIDIOC_STREAMON:
        calls_.push_back("STREAMON");
        return 0;
      case VIDIOC_STREAMOFF:
        calls_.push_back("STREAMOFF");
        // Stream-off takes back every queued buffer, so a restart must queue them again; otherwise
        // dequeue finds none and answers EAGAIN even with a frame waiting.
        stream.queued.clear();
        return 0;
      default:
        return fail(ENOTTY);
    }
  }

 private:
  struct Stream {
    // Descriptor that allocated the buffers, or -1 when there are none.
    int owner = -1;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::deque<unsigned> queued;
  };

  static int fail(int error) {
    errno = error;
    return -1;
  }
  // The caller must hold mutex_. The pointer is good only until addNode, which may move the nodes.
  FakeNode* findNode(const std::string& path) const {
    for (const FakeNode& n : nodes_)
      if (n.path == path) return const_cast<FakeNode*>(&n);
    return nullptr;
  }
  static bool offers(const FakeNode& node, std::uint32_t fourcc, int width, int height) {
    for (const FakeFormat& f : node.formats) {
      if (f.fourcc != fourcc) continue;
      // A range accepts any size; its bounds and steps are not checked.
      if (f.range) return true;
      for (const auto& [w, h] : f.sizes)
        if (w == width && h == height) return true;
    }
    return false;
  }
  static std::size_t imageSize(const FakeNode& node) {
    // Two bytes per pixel whatever the format: exact for YUYV, so 640x480 gives 614400, and simply
    // the buffer capacity for compressed frames.
    return std::size_t(node.width) * node.height * 2;
  }
  static void describe(const FakeNode& node, v4l2_format& format) {
    format.fmt.pix.width = std::uint32_t(node.width);
    format.fmt.pix.height = std::uint32_t(node.height);
    format.fmt.pix.pixelformat = node.fourcc;
    format.fmt.pix.bytesperline =
        node.fourcc == V4L2_PIX_FMT_YUYV ? std::uint32_t(node.width * 2) : 0;
    format.fmt.pix.sizeimage = std::uint32_t(imageSize(node));
  }
  int dequeue(Stream& stream, v4l2_buffer& buffer) {
    if (events_.empty()) return fail(EAGAIN);
    FakeEvent& next = events_.front();
    if (next.kind == FakeEvent::DequeueError) {
      const int e = next.error;
      events_.pop_front();
      return fail(e);
    }
    // The event is kept on this path, so a frame is not lost when no buffer is queued for it.
    if (next.kind != FakeEvent::Frame || stream.queued.empty()) return fail(EAGAIN);
    buffer.index = stream.queued.front();
    stream.queued.pop_front();
    std::vector<std::uint8_t>& memory = stream.buffers[buffer.index];
    // A longer frame is cut to the buffer. A shorter one leaves old bytes behind it, and only
    // bytesused tells: 6016 bytes in a 6144-byte buffer report 6016.
    const std::size_t n = std::min(memory.size(), next.bytes.size());
    std::copy_n(next.bytes.begin(), n, memory.begin());
    buffer.bytesused = std::uint32_t(n);
    buffer.flags = next.flags;
    // Removed last, because next refers to this element.
    events_.pop_front();
    return 0;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FakeNode> nodes_;
  std::map<int, std::string> fds_;
  std::map<int, bool> wakes_;  // wake descriptor → signalled
  std::map<std::string, Stream> streams_;
  std::deque<FakeEvent> events_;
  std::vector<std::string> calls_;
  bool idle_ = false;
  int nextFd_ = 3;
};

}  // namespace camhive::testing
