/*
 * Makes one camera per replay file at construction and lends each to one device at a time.
 */
#include "camhive/plugin/replay/replay_backend.h"

namespace camhive {

ReplayBackend::ReplayBackend(const ReplayOptions& options) {
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    // Camera numbers start at 1 and device indexes at 0: files[0] becomes number 1 at index 0.
    auto camera = std::make_shared<ReplayCamera>(int(i) + 1, options.files[i], options);
    if (!camera->problem().empty() && options.log)
      options.log("❌ " + camera->name() + " cannot play: " + camera->problem());
    cameras_.push_back(std::move(camera));
  }
}

std::vector<std::string> ReplayBackend::listDevices() {
  std::vector<std::string> names;
  for (const auto& camera : cameras_) names.push_back(camera->name());
  return names;
}

std::unique_ptr<CaptureDevice> ReplayBackend::open(int index, std::string& error) {
  if (index < 0 || index >= int(cameras_.size())) {
    error = "no such device";
    return nullptr;
  }
  const auto& camera = cameras_[std::size_t(index)];
  if (!camera->problem().empty()) {
    error = camera->problem();
    return nullptr;
  }
  // Marks the camera as held, so a second open is refused until the ReplayDevice's destructor
  // stops and relinquishes it. Coming after the problem test, it never leaves an unplayable camera
  // held.
  if (!camera->acquire()) {
    error = "Device or resource busy";
    return nullptr;
  }
  return std::make_unique<ReplayDevice>(camera);
}

}  // namespace camhive
