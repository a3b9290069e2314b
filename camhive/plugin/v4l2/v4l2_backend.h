#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/plugin_log.h"
#include "camhive/plugin/v4l2/v4l2_syscalls.h"

namespace camhive {

/// The system's V4L2 video capture devices: every /dev/video* node with the capture capability and
/// a format we convert (metadata nodes are skipped), in node-number order, named by the driver.
class V4l2Backend : public CaptureBackend {
 public:
  explicit V4l2Backend(std::shared_ptr<V4l2Syscalls> sys, LogSink log = stdoutLog());

  std::vector<std::string> listDevices() override;
  std::unique_ptr<CaptureDevice> open(int index, std::string& error) override;

  /// The convertible formats of the open node `fd`: each pixel format × each of its frame sizes.
  static std::vector<PixelFormat> enumerateFormats(V4l2Syscalls& sys, int fd);

 private:
  struct Node {
    std::string path;
    std::string name;
  };
  std::vector<Node> probe();
  // The node's name when it is a video capture device, with its formats in `formats`.
  std::optional<std::string> inspect(int fd, std::vector<PixelFormat>& formats);

  std::shared_ptr<V4l2Syscalls> sys_;
  LogSink log_;
};

}  // namespace camhive
