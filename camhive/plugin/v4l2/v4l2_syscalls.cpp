/*
 * Forwards the device calls straight to the kernel, leaving the return value and errno for the
 * caller to judge, as retryIoctl does when it repeats an interrupted ioctl. Node discovery is
 * split in two: videoNodes reads the names in /dev, and videoNodePaths filters and orders them
 * without any system call.
 */
#include "camhive/plugin/v4l2/v4l2_syscalls.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace camhive {

std::vector<std::string> SystemV4l2Syscalls::videoNodes() {
  std::vector<std::string> names;
  std::error_code ec;
  // With `ec`, a /dev that cannot be opened gives an empty range instead of an exception, and so
  // an empty list.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
    names.push_back(entry.path().filename().string());
  return videoNodePaths(names);
}

int SystemV4l2Syscalls::open(const std::string& path, int flags) {
  return ::open(path.c_str(), flags);
}

int SystemV4l2Syscalls::close(int fd) {
  return ::close(fd);
}

int SystemV4l2Syscalls::ioctl(int fd, unsigned long request, void* arg) {
  return ::ioctl(fd, request, arg);
}

int SystemV4l2Syscalls::poll(pollfd* fds, nfds_t count, int timeout_ms) {
  return ::poll(fds, count, timeout_ms);
}

void* SystemV4l2Syscalls::mmap(std::size_t length, int fd, off_t offset) {
  // MAP_SHARED lets the process see what the driver writes into the buffer; a private mapping
  // gives no such guarantee.
  return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

int SystemV4l2Syscalls::munmap(void* address, std::size_t length) {
  return ::munmap(address, length);
}

int SystemV4l2Syscalls::openWake() {
  // Non-blocking, so drainWake returns at once when no wake is pending.
  return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void SystemV4l2Syscalls::wake(int wakeFd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void SystemV4l2Syscalls::drainWake(int wakeFd) {
  std::uint64_t count = 0;
  // One read resets the counter to zero, however many wakes were added to it.
  [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
}

std::vector<std::string> videoNodePaths(const std::vector<std::string>& fileNames) {
  std::vector<std::pair<int, std::string>> nodes;
  for (const std::string& name : fileNames) {
    // Lets through one to six characters after the prefix, so std::stoi below cannot overflow.
    if (name.size() <= 5 || name.size() > 11 || name.compare(0, 5, "video") != 0) continue;
    const std::string digits = name.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    nodes.emplace_back(std::stoi(digits), "/dev/" + name);
  }
  // Pairs compare by number first, which puts 2 before 10; sorted as text, video10 would precede
  // video2.
  std::sort(nodes.begin(), nodes.end());
  std::vector<std::string> paths;
  for (auto& node : nodes) paths.push_back(std::move(node.second));
  return paths;
}

std::string errnoText(int err) {
  char buffer[128];
  // GNU strerror_r returns the text, in `buffer` or in static storage.
  return ::strerror_r(err, buffer, sizeof buffer);
}

int retryIoctl(V4l2Syscalls& sys, int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = sys.ioctl(fd, request, arg);
  } while (r == -1 && errno == EINTR);
  return r;
}

}  // namespace camhive
