/*
 * Answers method calls on the "camhive" channel by running them on one CameraManager. handle()
 * chooses by method name; the camera calls then read their arguments, answer INVALID_ARGS if a
 * required one is missing, and otherwise pass on what the manager returned. A refused open or
 * resolution change is therefore a success reply carrying false, not an error.
 */
#include "camhive/plugin/camhive_plugin.h"

#include "camhive/plugin/default_backend.h"
#include "camhive/plugin/method_arguments.h"
#include "camhive/plugin/platform_version.h"
#include "engine/channel/method_channel.h"

namespace camhive {

using engine::channel::Bytes;
using engine::channel::EncodableList;
using engine::channel::EncodableMap;
using engine::channel::EncodableValue;
using engine::channel::MethodCall;
using engine::channel::MethodResult;

namespace {
constexpr const char* kInvalidArgs = "INVALID_ARGS";
}  // namespace

void CamhivePlugin::registerWith(engine::channel::PluginRegistrar& registrar,
                                 const CamhiveOptions& options) {
  registerWith(registrar.messenger(), makeDefaultBackend(options));
}

std::shared_ptr<CamhivePlugin> CamhivePlugin::registerWith(engine::channel::Messenger& messenger,
                                                           std::shared_ptr<CaptureBackend> backend,
                                                           LogSink log) {
  auto plugin = std::make_shared<CamhivePlugin>(std::move(backend), std::move(log));
  engine::channel::MethodChannel channel(messenger, "camhive");
  // The handler's copy of the pointer keeps the plug-in and its cameras alive while the handler is
  // installed, so a caller may drop the returned one.
  channel.setMethodCallHandler(
      [plugin](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        plugin->handle(call, std::move(result));
      });
  return plugin;
}

// The manager is given log_, not the parameter, which has been moved from by then. This needs log_
// to be declared before cameraManager_, since members are initialised in declaration order.
CamhivePlugin::CamhivePlugin(std::shared_ptr<CaptureBackend> backend, LogSink log)
    : log_(log ? std::move(log) : stdoutLog()),
      cameraManager_(std::make_unique<CameraManager>(std::move(backend), log_)) {}

void CamhivePlugin::handle(const MethodCall& call, std::unique_ptr<MethodResult> result) {
  const std::string& method = call.method;
  if (method == "getPlatformVersion") {
    result->success(platformVersion());
  } else if (method == "getDeviceList") {
    log_("✅listDevices in CamhivePlugin is called");
    EncodableList names;
    // A name's position in this list is the deviceIndex that openCamera takes. The manager lists
    // the devices afresh on opening, so a device plugged in or removed in between can shift it.
    for (std::string& name : cameraManager_->listDevices()) names.emplace_back(std::move(name));
    result->success(std::move(names));
  } else if (method == "openCamera") {
    openCamera(call.arguments, *result);
  } else if (method == "captureFrame") {
    captureFrame(call.arguments, *result);
  } else if (method == "setResolution") {
    setResolution(call.arguments, *result);
  } else if (method == "releaseCamera") {
    releaseCamera(call.arguments, *result);
  } else if (method == "listResolutions") {
    listResolutions(call.arguments, *result);
  } else {
    result->notImplemented();
  }
}

void CamhivePlugin::openCamera(const EncodableValue& arguments, MethodResult& result) {
  log_("✅ openCamera in CamhivePlugin is called==" + arguments.toString());
  const auto deviceIndex = intArgument(arguments, "deviceIndex");
  const auto camNum = intArgument(arguments, "camNum");
  // Only presence is tested, so 0 is valid for both. An index outside the device list passes here
  // and is answered with false by the manager.
  if (!deviceIndex || !camNum) {
    result.error(kInvalidArgs, "Missing deviceIndex or camNum");
    return;
  }
  log_("[Camhive] openCamera called - cameraIndex: " + std::to_string(*deviceIndex) +
       ", camNum: " + std::to_string(*camNum));
  // The camera is always asked for 1280 × 720; any size in the call is ignored.
  // An optional "token" names the request, so its release cannot stop a newer open.
  const auto token = int64Argument(arguments, "token");
  // A negative token wraps to a large unsigned number; releaseCamera converts the same way, so -1
  // still matches -1.
  result.success(
      cameraManager_->open(*deviceIndex, *camNum, {1280, 720}, token ? std::uint64_t(*token) : 0));
}

void CamhivePlugin::captureFrame(const EncodableValue& arguments, MethodResult& result) {
  const auto camNum = intArgument(arguments, "camNum");
  if (!camNum) {
    result.error(kInvalidArgs, "Missing camNum");
    return;
  }
  // Does not wait for a new picture: two calls between frames get the same one, and the unchanged
  // sequence number shows the repeat.
  const std::optional<FrameData> frame = cameraManager_->captureFrame(*camNum);
  // A camera that is not open and one that has delivered nothing yet both get an empty success, so
  // a polling caller sees no error while a camera starts.
  if (!frame) {
    result.success();
    return;
  }
  // The reply owns its copy; the stored frame stays for the next fetch. The bytes are copied
  // once, straight into the map: a map built from a braced list copies every entry twice, and
  // each copy of a frame is 900 KB at 30 fps per camera.
  EncodableMap reply{{"width", frame->width},
                     {"height", frame->height},
                     {"camNum", *camNum},
                     {"captureTimeNs", std::int64_t(frame->captureTime.count())},
                     {"sequence", frame->sequence}};
  // One frame is 640 × 480 pixels of 3 bytes, 921,600 bytes in all.
  reply.emplace("rgbData", Bytes(*frame->rgbData));
  result.success(EncodableValue(std::move(reply)));
}

void CamhivePlugin::setResolution(const EncodableValue& arguments, MethodResult& result) {
  const auto width = intArgument(arguments, "width");
  const auto height = intArgument(arguments, "height");
  const auto camNum = intArgument(arguments, "camNum");
  if (!width || !height || !camNum) {
    result.error(kInvalidArgs, "Missing width, height, or camNum");
    return;
  }
  // This changes the format the device captures in; fetched frames stay 640 × 480, because the
  // manager fits every picture to that size.
  result.success(cameraManager_->setResolution(*width, *height, *camNum));
}

void CamhivePlugin::releaseCamera(const EncodableValue& arguments, MethodResult& result) {
  const auto camNum = intArgument(arguments, "camNum");
  if (!camNum) {
    result.error(kInvalidArgs, "Missing camNum");
    return;
  }
  const auto token = int64Argument(arguments, "token");
  // A missing token must stay empty rather than become 0. Empty releases whatever is open under
  // the number, while 0 would match only a camera opened without a token. With a camera opened
  // under token 7, a release with 5 leaves it running and one without a token stops it.
  cameraManager_->release(
      *camNum, token ? std::optional<std::uint64_t>(std::uint64_t(*token)) : std::nullopt);
  // The reply is the same when nothing was released, be it an unknown number or an outdated token;
  // only the log tells the difference.
  result.success();
}

void CamhivePlugin::listResolutions(const EncodableValue& arguments, MethodResult& result) {
  const auto camNum = intArgument(arguments, "camNum");
  if (!camNum) {
    result.error(kInvalidArgs, "Missing camNum");
    return;
  }
  EncodableList formats;
  // A camera that is not open yields an empty list, not an error.
  for (const PixelFormat& format : cameraManager_->listSupportedResolutions(*camNum)) {
    // The format code is sent as the decimal digits of its number, not as four letters.
    formats.emplace_back(EncodableMap{{"width", format.width},
                                      {"height", format.height},
                                      {"format", std::to_string(format.fourcc)}});
  }
  result.success(std::move(formats));
}

}  // namespace camhive
