/*
 * Builds the simulated cameras once, all sharing one marker atlas, and lends each to one session
 * at a time. The returned device shares ownership of its camera and frees it when destroyed.
 */
#include "camhive/plugin/virtual/synthetic_backend.h"

#include "camhive/plugin/virtual/marker_atlas.h"

namespace camhive {

SyntheticBackend::SyntheticBackend(const SyntheticOptions& options) {
  auto atlas = std::make_shared<const MarkerAtlas>(options.gates);
  for (int i = 0; i < options.cameras; ++i)
    cameras_.push_back(std::make_shared<SyntheticCamera>(i + 1, options, atlas));
}

std::vector<std::string> SyntheticBackend::listDevices() {
  std::vector<std::string> names;
  for (const auto& camera : cameras_) names.push_back(camera->name());
  return names;
}

std::unique_ptr<CaptureDevice> SyntheticBackend::open(int index, std::string& error) {
  // Indexes start at 0 but camera numbers at 1, so index 0 opens "Synthetic Camera 1".
  if (index < 0 || index >= int(cameras_.size())) {
    error = "no such device";
    return nullptr;
  }
  const auto& camera = cameras_[std::size_t(index)];
  if (!camera->acquire()) {
    error = "Device or resource busy";
    return nullptr;
  }
  return std::make_unique<SyntheticDevice>(camera);
}

}  // namespace camhive
