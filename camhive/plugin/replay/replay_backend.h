#pragma once

#include <memory>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/replay/replay_camera.h"
#include "camhive/plugin/replay/replay_options.h"

namespace camhive {

/// Video files as cameras "Replay Camera 1 (name)" … : device i plays file i. A file that cannot
/// be played is reported on the log when the backend is made and its camera stays listed (so the
/// positions of the others do not move) but refuses to open, saying why.
class ReplayBackend : public CaptureBackend {
 public:
  explicit ReplayBackend(const ReplayOptions& options);

  std::vector<std::string> listDevices() override;
  std::unique_ptr<CaptureDevice> open(int index, std::string& error) override;

  ReplayCamera& camera(int index) { return *cameras_.at(std::size_t(index)); }
  int cameraCount() const { return int(cameras_.size()); }
  /// Manual clock: one frame from camera `index`; false when it is not streaming or has ended.
  bool step(int index) { return camera(index).step(); }

 private:
  std::vector<std::shared_ptr<ReplayCamera>> cameras_;
};

}  // namespace camhive
