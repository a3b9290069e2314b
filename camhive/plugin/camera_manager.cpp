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

bool CameraManager::open(int cameraIndex, int camNum, std::pair<int, int> resolution,
                         std::uint64_t token) {
  const std::vector<std::string> names = backend_->listDevices();
  if (cameraIndex < 0 || cameraIndex >= int(names.size())) {
    log("❌ Camera index out of range: " + std::to_string(cameraIndex));
    return false;
  }
  const auto isOpenOn = [&](const std::shared_ptr<CameraInstance>& earlier) {
    return earlier && earlier->cameraIndex == cameraIndex &&
           earlier->device->name() == names[size_t(cameraIndex)];
  };
  if (isOpenOn(find(camNum))) return reopen(cameraIndex, camNum, resolution, token);

  // Another device: the earlier camera keeps running until the new one streams, so a refused
  // device leaves the number as it was.
  std::string error;
  auto instance = startSession(cameraIndex, camNum, resolution, nextSession_++, error);
  if (instance) instance->token = token;
  if (!instance) {
    log("❌ Error opening camera " + std::to_string(camNum) + ": " + error);
    return false;
  }
  const std::string name = instance->device->name();
  if (const auto displaced = putIn(camNum, std::move(instance))) {
    // Stopping waits for the capture thread, which may be waiting for the lock: never under it.
    displaced->device->stop();
    log("✅ Camera " + std::to_string(camNum) + " released.");
  }
  log("✅ Camera opened: camNum=" + std::to_string(camNum) + ", device='" + name +
      "', index=" + std::to_string(cameraIndex));
  return true;
}

bool CameraManager::reopen(int cameraIndex, int camNum, std::pair<int, int> resolution,
                           std::uint64_t token) {
  std::shared_ptr<CameraInstance> earlier = takeOut(camNum);
  if (!earlier) return open(cameraIndex, camNum, resolution, token);  // released meanwhile
  earlier->device->stop();
  // Out of the table the entry receives no more frames; the lock orders the reads after any
  // resolution change still finishing on another thread.
  const std::uint64_t session = earlier->session;
  const std::uint64_t earlierToken = earlier->token;
  std::pair<int, int> earlierResolution;
  std::optional<FrameData> earlierFrame;
  {
    std::shared_lock lock(cameraQueue_);
    earlierResolution = earlier->resolution;
    earlierFrame = earlier->currentFrame;
  }
  earlier.reset();  // lets go of the device so it can be opened again

  std::string error;
  if (auto instance = startSession(cameraIndex, camNum, resolution, nextSession_++, error)) {
    instance->token = token;
    const std::string name = instance->device->name();
    // Only an open of the same number from another thread can have filled the slot meanwhile.
    if (const auto displaced = putIn(camNum, std::move(instance))) displaced->device->stop();
    log("✅ Camera opened: camNum=" + std::to_string(camNum) + ", device='" + name +
        "', index=" + std::to_string(cameraIndex));
    return true;
  }
  log("❌ Error opening camera " + std::to_string(camNum) + ": " + error);

  // The earlier session comes back under its own number, size and last frame; its stopped device
  // delivers nothing more, so its frames cannot mix with the restarted one's.
  std::string restoreError;
  auto restored = startSession(cameraIndex, camNum, earlierResolution, session, restoreError);
  if (!restored) {
    log("❌ Camera " + std::to_string(camNum) + " lost: " + restoreError);
    return false;
  }
  restored->currentFrame = std::move(earlierFrame);
  restored->token = earlierToken;
  if (const auto displaced = putIn(camNum, std::move(restored))) displaced->device->stop();
  log("⚠️ Camera " + std::to_string(camNum) + " kept on its earlier settings.");
  return false;
}

std::shared_ptr<CameraManager::CameraInstance> CameraManager::startSession(
    int cameraIndex, int camNum, std::pair<int, int> resolution, std::uint64_t session,
    std::string& error) {
  const auto [reqWidth, reqHeight] = resolution;
  std::shared_ptr<CaptureDevice> device = backend_->open(cameraIndex, error);
  if (!device) return nullptr;
  if (auto format = findFormat(*device, reqWidth, reqHeight)) {
    if (!device->setFormat(*format, error)) return nullptr;
    log("✅ Resolution set to " + std::to_string(reqWidth) + "x" + std::to_string(reqHeight) +
        " for camNum: " + std::to_string(camNum));
  } else {
    log("⚠️ Warning: Resolution " + std::to_string(reqWidth) + "x" + std::to_string(reqHeight) +
        " not supported. Using default.");
  }

  auto instance = std::make_shared<CameraInstance>();
  instance->session = session;
  instance->cameraIndex = cameraIndex;
  instance->device = device;
  instance->resolution = resolution;
  auto fitter = std::make_shared<FrameFitter>();
  // Frames are numbered per session; a device that numbers its own keeps its numbers, so its
  // drops show as gaps too. A device that does not stamp capture times is stamped on arrival.
  auto onFrame = [this, session, camNum, fitter,
                  counter = std::make_shared<std::int64_t>(0)](const BgraImage& image) {
    BgraImage stamped = image;
    if (stamped.captureTime == engine::SteadyTime(0))
      stamped.captureTime = engine::steadyClockNow();
    if (stamped.sequence < 0) stamped.sequence = (*counter)++;
    captureOutput(session, camNum, *fitter, stamped);
  };
  if (!device->start(std::move(onFrame), error)) return nullptr;
  return instance;
}

std::shared_ptr<CameraManager::CameraInstance> CameraManager::putIn(
    int camNum, std::shared_ptr<CameraInstance> instance) {
  std::unique_lock lock(cameraQueue_);
  auto& slot = cameras_[camNum];
  std::swap(slot, instance);
  return instance;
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
  std::unique_lock lock(cameraQueue_);
  instance->resolution = {width, height};  // a restart after a failed re-open keeps this size
  return true;
}

std::optional<FrameData> CameraManager::captureFrame(int camNum) const {
  std::shared_lock lock(cameraQueue_);
  const auto it = cameras_.find(camNum);
  if (it == cameras_.end()) return std::nullopt;
  return it->second->currentFrame;
}

void CameraManager::release(int camNum, std::optional<std::uint64_t> token) {
  if (token) {
    const auto current = find(camNum);
    if (current && current->token != *token) {
      log("⚠️ Camera " + std::to_string(camNum) + " runs a newer open; release ignored.");
      return;
    }
  }
  const std::shared_ptr<CameraInstance> instance = takeOut(camNum, token);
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

std::shared_ptr<CameraManager::CameraInstance> CameraManager::takeOut(
    int camNum, std::optional<std::uint64_t> token) {
  std::unique_lock lock(cameraQueue_);
  const auto it = cameras_.find(camNum);
  if (it == cameras_.end()) return nullptr;
  if (token && it->second->token != *token) return nullptr;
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

  std::optional<FrameData> frame =
      FrameData{frameWidth, frameHeight, fitter.fit(image), image.captureTime, image.sequence};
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
