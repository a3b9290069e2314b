#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace camhive {

/// The system calls the V4L2 backend makes, behind one seam so tests can run a fake device and
/// inject EINTR, EAGAIN, ENODEV and stalls. Failures return -1 (MAP_FAILED for mmap) with errno
/// set.
class V4l2Syscalls {
 public:
  virtual ~V4l2Syscalls() = default;

  /// Paths of the video device nodes ("/dev/video0", "/dev/video1", …) in numeric order.
  virtual std::vector<std::string> videoNodes() = 0;
  virtual int open(const std::string& path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual int poll(pollfd* fds, nfds_t count, int timeout_ms) = 0;
  virtual void* mmap(std::size_t length, int fd, off_t offset) = 0;
  virtual int munmap(void* address, std::size_t length) = 0;
  /// A descriptor that `wake` makes readable, so another thread can interrupt a poll.
  virtual int openWake() = 0;
  virtual void wake(int wakeFd) = 0;
  virtual void drainWake(int wakeFd) = 0;
};

/// The real system calls.
class SystemV4l2Syscalls : public V4l2Syscalls {
 public:
  std::vector<std::string> videoNodes() override;
  int open(const std::string& path, int flags) override;
  int close(int fd) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
  int poll(pollfd* fds, nfds_t count, int timeout_ms) override;
  void* mmap(std::size_t length, int fd, off_t offset) override;
  int munmap(void* address, std::size_t length) override;
  int openWake() override;
  void wake(int wakeFd) override;
  void drainWake(int wakeFd) override;
};

/// "/dev/videoN" for every entry "videoN" of `fileNames` (the names in /dev), in numeric order, so
/// video10 comes after video2 and device indices stay stable.
std::vector<std::string> videoNodePaths(const std::vector<std::string>& fileNames);

/// The text of error number `err` (thread-safe).
std::string errnoText(int err);

/// ioctl retried while it is interrupted by a signal (EINTR).
int retryIoctl(V4l2Syscalls& sys, int fd, unsigned long request, void* arg);

}  // namespace camhive
