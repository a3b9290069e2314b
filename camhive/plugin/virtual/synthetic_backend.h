#pragma once

#include <memory>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/virtual/synthetic_camera.h"
#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// Synthetic cameras "Synthetic Camera 1" … "Synthetic Camera N": FPV views of a track whose gates
/// carry ArUco markers, rendered from a seed, so everything runs without hardware.
class SyntheticBackend : public CaptureBackend {
 public:
  explicit SyntheticBackend(const SyntheticOptions& options);

  std::vector<std::string> listDevices() override;
  std::unique_ptr<CaptureDevice> open(int index, std::string& error) override;

  /// The simulated camera at `index` (for stepping a manual clock and reading its flight plan).
  SyntheticCamera& camera(int index) { return *cameras_.at(std::size_t(index)); }
  int cameraCount() const { return int(cameras_.size()); }
  /// Manual clock: one frame from camera `index`; false when it is not streaming.
  bool step(int index) { return camera(index).step(); }

 private:
  std::vector<std::shared_ptr<SyntheticCamera>> cameras_;
};

}  // namespace camhive
