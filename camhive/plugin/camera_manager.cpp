#include "camhive/plugin/camera_manager.h"

#include <mutex>

#include "camhive/plugin/frame_fitter.h"

namespace camhive {

CameraManager::CameraManager(std::shared_ptr<CaptureBackend> backend, LogSink log)
    : backend_(std::move(backend)), log_(log ? std::move(log) : stdoutLog()) {}

CameraManager::~CameraManager() {
  std::map<int, std::shared_ptr<CameraInstance>> open;
  {
    std::unique_lock lock(cameraQueue_);
    open.swap(cameras_);
  }
  for (auto& [camNum, instance] : open) instance->device->stop();
}

std::vector<std::string> CameraManager::listDevices() {
  return backend_->listDevices();
}

bool CameraManager::open(int cameraIndex, int camNum, std::pair<int, int> resolution) {
  const auto [reqWidth, reqHeight] = resolution;
  const std::vector<std::string> names = backend_->listDevices();
  if (cameraIndex < 0 || cameraIndex >= int(names.size())) {
    log("❌ Camera index out of range: " + std::to_string(cameraIndex));
    return false;
  }
  // The earlier session under this number would otherwise keep running unseen and hold its
  // device, so switching back to that device would fail.
  if (auto earlier = takeOut(camNum)) {
    earlier->device->stop();
    log("✅ Camera " + std::to_string(camNum) + " released.");
  }

  std::string error;
  std::shared_ptr<CaptureDevice> device = backend_->open(cameraIndex, error);
  const auto failOpen = [&] {
    log("❌ Error opening camera " + std::to_string(camNum) + ": " + error);
    return false;
  };
  if (!device) return failOpen();
  if (auto format = findFormat(*device, reqWidth, reqHeight)) {
    if (!device->setFormat(*format, error)) return failOpen();
    log("✅ Resolution set to " + std::to_string(reqWidth) + "x" + std::to_string(reqHeight) +
        " for camNum: " + std::to_string(camNum));
  } else {
    log("⚠️ Warning: Resolution " + std::to_string(reqWidth) + "x" + std::to_string(reqHeight) +
        " not supported. Using default.");
  }

  auto instance = std::make_shared<CameraInstance>();
  instance->session = nextSession_++;
  instance->device = device;
  auto fitter = std::make_shared<FrameFitter>();
  auto onFrame = [this, session = instance->session, camNum, fitter](const BgraImage& image) {
    captureOutput(session, camNum, *fitter, image);
  };
  if (!device->start(std::move(onFrame), error)) return failOpen();

  std::shared_ptr<CameraInstance> displaced;
  {
    std::unique_lock lock(cameraQueue_);
    auto& slot = cameras_[camNum];
    displaced = std::move(slot);
    slot = instance;
  }
  // Only a concurrent open of the same number from another thread can leave something here.
  if (displaced) displaced->device->stop();
  log("✅ Camera opened: camNum=" + std::to_string(camNum) + ", device='" + device->name() +
      "', index=" + std::to_string(cameraIndex));
  return true;
}

bool CameraManager::setResolution(int width, int height, int camNum) {
  const std::shared_ptr<CameraInstance> instance = find(camNum);
  if (!instance) {
    log("❌ Camera " + std::to_string(camNum) + " not found for resolution change.");
    return false;
  }
  const auto format = findFormat(*instance->device, width, height);
  if (!format) {
    log("❌ Resolution " + std::to_string(width) + "x" + std::to_string(height) +
        " not supported by device.");
    return false;
  }
  // Reconfiguring may wait for the capture thread, which may itself be waiting for the lock, so
  // it runs outside it; the shared pointer keeps the device alive meanwhile.
  std::string error;
  if (!instance->device->setFormat(*format, error)) {
    log("❌ Error setting resolution: " + error);
    return false;
  }
  return true;
}

std::optional<FrameData> CameraManager::captureFrame(int camNum) const {
  std::shared_lock lock(cameraQueue_);
  const auto it = cameras_.find(camNum);
  if (it == cameras_.end()) return std::nullopt;
  return it->second->currentFrame;
}

void CameraManager::release(int camNum) {
  const std::shared_ptr<CameraInstance> instance = takeOut(camNum);
  if (!instance) {
    log("⚠️ Camera " + std::to_string(camNum) + " already released or not found.");
    return;
  }
  // Stopping waits for the capture thread, which may be waiting for the lock: never under it.
  instance->device->stop();
  log("✅ Camera " + std::to_string(camNum) + " released.");
}

std::vector<PixelFormat> CameraManager::listSupportedResolutions(int camNum) const {
  const std::shared_ptr<CameraInstance> instance = find(camNum);
  return instance ? instance->device->formats() : std::vector<PixelFormat>{};
}

std::optional<PixelFormat> CameraManager::findFormat(const CaptureDevice& device, int width,
                                                     int height) {
  for (const PixelFormat& format : device.formats())
    if (format.width == width && format.height == height) return format;
  return std::nullopt;
}

std::shared_ptr<CameraManager::CameraInstance> CameraManager::find(int camNum) const {
  std::shared_lock lock(cameraQueue_);
  const auto it = cameras_.find(camNum);
  return it == cameras_.end() ? nullptr : it->second;
}

std::shared_ptr<CameraManager::CameraInstance> CameraManager::takeOut(int camNum) {
  std::unique_lock lock(cameraQueue_);
  const auto it = cameras_.find(camNum);
  if (it == cameras_.end()) return nullptr;
  auto instance = std::move(it->second);
  cameras_.erase(it);
  return instance;
}

void CameraManager::captureOutput(std::uint64_t session, int camNum, FrameFitter& fitter,
                                  const BgraImage& image) {
  {
    std::shared_lock lock(cameraQueue_);
    const auto it = cameras_.find(camNum);
    if (it == cameras_.end() || it->second->session != session) return;
  }
  if (!image.data || image.width <= 0 || image.height <= 0) return;

  std::optional<FrameData> frame = FrameData{frameWidth, frameHeight, fitter.fit(image)};
  {
    std::unique_lock lock(cameraQueue_);
    const auto it = cameras_.find(camNum);
    if (it == cameras_.end() || it->second->session != session) return;
    it->second->currentFrame.swap(frame);
  }
  // `frame` now holds the replaced one, freed here outside the lock.
}

void CameraManager::log(const std::string& line) const {
  log_(line);
}

}  // namespace camhive
