#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/frame_data.h"
#include "camhive/plugin/plugin_log.h"

namespace camhive {

class FrameFitter;

/// Opens capture devices under camera numbers chosen by the application and keeps the newest
/// 640 × 480 BGR frame of each. Safe to call from any thread; the plug-in calls it from the
/// platform thread, and every open camera delivers on its own capture thread.
class CameraManager {
 public:
  static constexpr int frameWidth = 640;
  static constexpr int frameHeight = 480;

  explicit CameraManager(std::shared_ptr<CaptureBackend> backend, LogSink log = stdoutLog());
  /// Stops every open camera.
  ~CameraManager();
  CameraManager(const CameraManager&) = delete;
  CameraManager& operator=(const CameraManager&) = delete;

  /// Names of the capture devices present now, in device-index order.
  std::vector<std::string> listDevices();
  /// Opens device `cameraIndex` under `camNum`, asking for `resolution` (width, height). True once
  /// it is streaming. A camera already open under that number is replaced only on success: on
  /// another device it runs until the new one streams; on the same device it is restarted, and
  /// brought back as it was when the new start fails.
  ///
  /// `token` names the request (zero: none): a release that carries a token lets go of the camera
  /// only while it is still the one that request opened, so a late release from a closed view
  /// never stops a newer view's camera of the same number.
  bool open(int cameraIndex, int camNum, std::pair<int, int> resolution, std::uint64_t token = 0);
  /// Switches an open camera to the first device format of exactly `width` × `height`.
  bool setResolution(int width, int height, int camNum);
  /// The newest frame of `camNum`, or nothing when it is not open or has delivered none yet.
  std::optional<FrameData> captureFrame(int camNum) const;
  /// Stops and forgets `camNum`; when it returns the device is free for another open. With a
  /// `token`, only when the camera open under that number was opened with that token.
  void release(int camNum, std::optional<std::uint64_t> token = std::nullopt);
  /// The formats of the device open under `camNum`, in the device's order; empty if not open.
  std::vector<PixelFormat> listSupportedResolutions(int camNum) const;

 private:
  struct CameraInstance {
    std::uint64_t session = 0;  // unique per open, so a late frame never lands in a newer one
    std::uint64_t token = 0;    // the opening request's token (zero: none)
    int cameraIndex = 0;        // the device's index when it was opened
    std::shared_ptr<CaptureDevice> device;
    std::pair<int, int> resolution;         // last size asked for; guarded by cameraQueue_
    std::optional<FrameData> currentFrame;  // guarded by cameraQueue_
  };

  static std::optional<PixelFormat> findFormat(const CaptureDevice& device, int width, int height);
  // Opens the device, sets the format and starts it streaming into `session`; nothing on failure,
  // with `error` set. The instance is not in the table yet.
  std::shared_ptr<CameraInstance> startSession(int cameraIndex, int camNum,
                                               std::pair<int, int> resolution,
                                               std::uint64_t session, std::string& error);
  // Re-opens the device that `camNum` streams from: a device serves one session at a time, so the
  // running one stops first and is restarted as it was if the new start fails.
  bool reopen(int cameraIndex, int camNum, std::pair<int, int> resolution, std::uint64_t token);
  // Puts `instance` under `camNum`; returns the entry it replaced, to be stopped outside the lock.
  std::shared_ptr<CameraInstance> putIn(int camNum, std::shared_ptr<CameraInstance> instance);
  std::shared_ptr<CameraInstance> find(int camNum) const;
  std::shared_ptr<CameraInstance> takeOut(int camNum,
                                          std::optional<std::uint64_t> token = std::nullopt);
  // Capture thread of `camNum`: converts outside the lock, stores only while `session` is still
  // the one open under that number.
  void captureOutput(std::uint64_t session, int camNum, FrameFitter& fitter,
                     const BgraImage& image);
  void log(const std::string& line) const;

  std::shared_ptr<CaptureBackend> backend_;
  LogSink log_;
  // Reader-writer lock over cameras_: lookups and frame fetches share it, inserting, removing and
  // storing a frame take it alone. Devices are never started or stopped while it is held.
  mutable std::shared_mutex cameraQueue_;
  std::map<int, std::shared_ptr<CameraInstance>> cameras_;  // guarded by cameraQueue_
  std::atomic<std::uint64_t> nextSession_{1};
};

}  // namespace camhive
