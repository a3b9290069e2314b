/*
 * Finds the nodes that can be captured from and opens one of them as a device. Listing and opening
 * share one probe, which opens each node, asks the driver for its capabilities and convertible
 * formats, and closes it again. No list is kept between calls, so an index means a position in a
 * fresh probe and can name another camera if nodes came or went since the caller listed them.
 */
#include "camhive/plugin/v4l2/v4l2_backend.h"

#include <fcntl.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "camhive/plugin/v4l2/pixel_converter.h"
#include "camhive/plugin/v4l2/v4l2_device.h"

namespace camhive {

namespace {

// O_NONBLOCK makes dequeuing return EAGAIN when no buffer is filled instead of blocking, which the
// stream's step relies on so that its waiting happens in poll, where a stop can wake it.
constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
// Bounds on enumeration, so a driver that never ends its lists cannot hang the listing.
constexpr std::uint32_t kMaxFormats = 64;
constexpr std::uint32_t kMaxSizes = 256;

// Sizes offered for a device that describes its sizes as a range rather than a list.
constexpr PixelFormat kCommonSizes[] = {
    {640, 480, 0}, {800, 600, 0}, {1280, 720, 0}, {1920, 1080, 0}};

void addRangeSizes(const v4l2_frmsize_stepwise& range, std::uint32_t fourcc,
                   std::vector<PixelFormat>& formats) {
  // Values are counted in steps from the minimum: with a minimum of 48 and a step of 32, 640 is
  // refused because 592 is not a multiple of 32. A step of 0 or 1 accepts every value within the
  // bounds and keeps the remainder from dividing by zero.
  const auto fits = [&](std::uint32_t v, std::uint32_t lo, std::uint32_t hi, std::uint32_t step) {
    return v >= lo && v <= hi && (step <= 1 || (v - lo) % step == 0);
  };
  for (const PixelFormat& size : kCommonSizes) {
    if (fits(std::uint32_t(size.width), range.min_width, range.max_width, range.step_width) &&
        fits(std::uint32_t(size.height), range.min_height, range.max_height, range.step_height))
      formats.push_back({size.width, size.height, fourcc});
  }
  // The maximum is added without a test, so a range that fits none of the common sizes still
  // yields a format. When the maximum is itself a common size, it appears twice.
  formats.push_back({int(range.max_width), int(range.max_height), fourcc});
}

}  // namespace

V4l2Backend::V4l2Backend(std::shared_ptr<V4l2Syscalls> sys, LogSink log)
    : sys_(std::move(sys)), log_(log ? std::move(log) : stdoutLog()) {}

std::vector<std::string> V4l2Backend::listDevices() {
  std::vector<std::string> names;
  for (Node& node : probe()) names.push_back(std::move(node.name));
  return names;
}

std::unique_ptr<CaptureDevice> V4l2Backend::open(int index, std::string& error) {
  const std::vector<Node> nodes = probe();
  if (index < 0 || index >= int(nodes.size())) {
    error = "no such device";
    return nullptr;
  }
  const int fd = sys_->open(nodes[size_t(index)].path, kOpenFlags);
  if (fd < 0) {
    error = nodes[size_t(index)].path + ": " + errnoText(errno);
    return nullptr;
  }
  std::vector<PixelFormat> formats;
  const std::optional<std::string> name = inspect(fd, formats);
  // The probe has closed its own descriptor by now, so the node is inspected again on this one.
  // Until V4l2Device takes the descriptor over, each failure path has to close it here.
  if (!name) {
    sys_->close(fd);
    error = nodes[size_t(index)].path + " is no longer a capture device";
    return nullptr;
  }
  return std::make_unique<V4l2Device>(sys_, *name, fd, std::move(formats), log_);
}

std::vector<V4l2Backend::Node> V4l2Backend::probe() {
  std::vector<Node> nodes;
  for (const std::string& path : sys_->videoNodes()) {
    const int fd = sys_->open(path, kOpenFlags);
    // A node that cannot be opened is skipped silently and takes up no index.
    if (fd < 0) continue;
    std::vector<PixelFormat> formats;
    if (std::optional<std::string> name = inspect(fd, formats)) nodes.push_back({path, *name});
    sys_->close(fd);
  }
  return nodes;
}

std::optional<std::string> V4l2Backend::inspect(int fd, std::vector<PixelFormat>& formats) {
  v4l2_capability caps{};
  if (retryIoctl(*sys_, fd, VIDIOC_QUERYCAP, &caps) < 0) return std::nullopt;
  // device_caps describes this node; capabilities covers every node of the physical device.
  const std::uint32_t nodeCaps =
      (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  if (!(nodeCaps & V4L2_CAP_VIDEO_CAPTURE) || !(nodeCaps & V4L2_CAP_STREAMING)) return std::nullopt;
  formats = enumerateFormats(*sys_, fd);
  if (formats.empty()) return std::nullopt;
  const char* card = reinterpret_cast<const char*>(caps.card);
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end.
  return std::string(card, strnlen(card, sizeof caps.card));
}

std::vector<PixelFormat> V4l2Backend::enumerateFormats(V4l2Syscalls& sys, int fd) {
  std::vector<PixelFormat> formats;
  for (std::uint32_t i = 0; i < kMaxFormats; ++i) {
    v4l2_fmtdesc desc{};
    desc.index = i;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Drivers mark the end of the list with an error, so a failure here is the normal way out and
    // keeps the formats found so far.
    if (retryIoctl(sys, fd, VIDIOC_ENUM_FMT, &desc) < 0) break;
    if (!PixelConverter::supports(desc.pixelformat)) continue;
    for (std::uint32_t j = 0; j < kMaxSizes; ++j) {
      v4l2_frmsizeenum size{};
      size.index = j;
      size.pixel_format = desc.pixelformat;
      if (retryIoctl(sys, fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        formats.push_back({int(size.discrete.width), int(size.discrete.height), desc.pixelformat});
      } else {
        addRangeSizes(size.stepwise, desc.pixelformat, formats);
        break;  // a range is described once, at index 0
      }
    }
  }
  return formats;
}

}  // namespace camhive
