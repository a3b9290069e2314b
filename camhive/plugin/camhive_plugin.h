#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camhive/plugin/camera_manager.h"
#include "engine/channel/method_types.h"
#include "engine/channel/plugin_registry.h"

namespace camhive {

/// Host options of the camera plug-in.
struct CamhiveOptions {
  int virtualCameras = 0; /* synthetic cameras listed after real ones */
  /// Video files played as cameras, listed first so that camera position i plays file i.
  std::vector<std::string> replayFiles;
  /// Replayed files start over at their end.
  bool replayLoop = false;
};

/// Serves the "camhive" method channel: checks each call's arguments and hands the work to its one
/// CameraManager. Calls arrive on the messenger's platform thread, one at a time.
class CamhivePlugin {
 public:
  /// Registers the plug-in ("CamhivePlugin") on the registrar's messenger with real cameras, then
  /// `options.virtualCameras` synthetic ones. The plug-in lives as long as the channel's handler.
  static void registerWith(engine::channel::PluginRegistrar& registrar,
                           const CamhiveOptions& options = {});
  /// Serves the "camhive" channel of `messenger` with a plug-in over `backend`; returns it.
  static std::shared_ptr<CamhivePlugin> registerWith(engine::channel::Messenger& messenger,
                                                     std::shared_ptr<CaptureBackend> backend,
                                                     LogSink log = stdoutLog());

  CamhivePlugin(std::shared_ptr<CaptureBackend> backend, LogSink log);

  /// Answers one method call, exactly once, before returning.
  void handle(const engine::channel::MethodCall& call,
              std::unique_ptr<engine::channel::MethodResult> result);
  CameraManager& cameraManager() { return *cameraManager_; }

 private:
  void openCamera(const engine::channel::EncodableValue& arguments,
                  engine::channel::MethodResult& result);
  void captureFrame(const engine::channel::EncodableValue& arguments,
                    engine::channel::MethodResult& result);
  void setResolution(const engine::channel::EncodableValue& arguments,
                     engine::channel::MethodResult& result);
  void releaseCamera(const engine::channel::EncodableValue& arguments,
                     engine::channel::MethodResult& result);
  void listResolutions(const engine::channel::EncodableValue& arguments,
                       engine::channel::MethodResult& result);

  LogSink log_;
  std::unique_ptr<CameraManager> cameraManager_;
};

}  // namespace camhive
