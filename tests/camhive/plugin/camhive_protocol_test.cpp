#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "camhive/support/fake_backend.h"
#include "camhive/support/frame_checks.h"
#include "camhive/support/log_recorder.h"
#include "engine/channel/messenger.h"
#include "engine/channel/method_channel.h"
#include "engine/testing/manual_scheduler.h"

namespace engine::channel {
// Readable values in failure messages.
void PrintTo(const EncodableValue& value, std::ostream* out) {
  *out << value.toString();
}
}  // namespace engine::channel

namespace camhive {
namespace {

using engine::channel::Bytes;
using engine::channel::EncodableList;
using engine::channel::EncodableMap;
using engine::channel::EncodableValue;
using engine::channel::MethodReply;
using Kind = MethodReply::Kind;

SyntheticOptions twoManualCameras() {
  SyntheticOptions options;
  options.cameras = 2;
  options.manualClock = true;
  return options;
}

// The plug-in over `backend` behind the real messenger and codec, called as the application does.
class PluginOnChannel {
 public:
  PluginOnChannel(std::shared_ptr<CaptureBackend> backend, LogSink log)
      : plugin_(CamhivePlugin::registerWith(messenger_, std::move(backend), std::move(log))) {}

  MethodReply call(const std::string& method, EncodableValue arguments = {}) {
    std::optional<MethodReply> reply;
    channel_.invokeMethod(method, std::move(arguments), [&](const MethodReply& r) { reply = r; });
    while (!reply && ui_.waitForPosted()) {
    }
    EXPECT_TRUE(reply) << method << " got no reply";
    if (reply) return *reply;
    MethodReply none;
    none.kind = Kind::Error;
    none.code = "NO_REPLY";
    return none;
  }

 private:
  engine::ManualScheduler ui_;
  engine::channel::Messenger messenger_{ui_};
  std::shared_ptr<CamhivePlugin> plugin_;
  engine::channel::MethodChannel channel_{messenger_, "camhive"};
};

EncodableMap open(int deviceIndex, int camNum) {
  return {{"deviceIndex", deviceIndex}, {"camNum", camNum}};
}
EncodableMap cam(int camNum) {
  return {{"camNum", camNum}};
}

// The plug-in with two synthetic cameras on a manual clock.
class CamhiveProtocolTest : public ::testing::Test {
 protected:
  MethodReply call(const std::string& method, EncodableValue arguments = {}) {
    return channel_.call(method, std::move(arguments));
  }
  // True when camera `index` is held by a session.
  bool held(int index) {
    if (!backend_->camera(index).acquire()) return true;
    backend_->camera(index).relinquish();
    return false;
  }

  testing::LogRecorder log_;
  std::shared_ptr<SyntheticBackend> backend_ =
      std::make_shared<SyntheticBackend>(twoManualCameras());
  PluginOnChannel channel_{backend_, log_.sink()};
};

struct BadArguments {
  const char* name;
  const char* method;
  EncodableValue arguments;
  const char* message;
};

// Catches a call with missing or mistyped arguments that is not answered with INVALID_ARGS and
// its message, or that opens a camera anyway.
TEST_F(CamhiveProtocolTest, BadArgumentsAreRejected) {
  const BadArguments cases[] = {
      {"deviceIndexOnly", "openCamera", EncodableMap{{"deviceIndex", 0}},
       "Missing deviceIndex or camNum"},
      {"camNumAsString", "openCamera", EncodableMap{{"deviceIndex", 0}, {"camNum", "1"}},
       "Missing deviceIndex or camNum"},
      {"camNumAsBool", "openCamera", EncodableMap{{"deviceIndex", 0}, {"camNum", true}},
       "Missing deviceIndex or camNum"},
      {"camNumTooLarge", "openCamera",
       EncodableMap{{"deviceIndex", 0}, {"camNum", std::int64_t(1) << 40}},
       "Missing deviceIndex or camNum"},
      {"openWithoutArguments", "openCamera", EncodableValue(), "Missing deviceIndex or camNum"},
      {"openWithAList", "openCamera", EncodableList{0, 1}, "Missing deviceIndex or camNum"},
      {"captureWithoutArguments", "captureFrame", EncodableValue(), "Missing camNum"},
      {"captureCamNumDouble", "captureFrame", EncodableMap{{"camNum", 1.0}}, "Missing camNum"},
      {"resolutionWithoutHeight", "setResolution", EncodableMap{{"width", 640}, {"camNum", 0}},
       "Missing width, height, or camNum"},
      {"releaseWithoutArguments", "releaseCamera", EncodableValue(), "Missing camNum"},
      {"listWithoutCamNum", "listResolutions", EncodableMap{{"cam", 0}}, "Missing camNum"},
  };
  for (const BadArguments& c : cases) {
    const MethodReply reply = call(c.method, c.arguments);
    EXPECT_EQ(reply.kind, Kind::Error) << c.name;
    EXPECT_EQ(reply.code, "INVALID_ARGS") << c.name;
    EXPECT_EQ(reply.message, c.message) << c.name;
    EXPECT_TRUE(reply.details.isNull()) << c.name;
  }
  EXPECT_FALSE(held(0));
  EXPECT_FALSE(held(1));
}

// Catches a method matched without regard to case (or by prefix), or an unknown name answered
// with an error instead of not-implemented.
TEST_F(CamhiveProtocolTest, OnlyExactMethodNamesAreImplemented) {
  for (const char* method : {"OpenCamera", "captureframe", "GETDEVICELIST", "getPlatformversion",
                             "openCamera ", "releasecamera", "", "startRecording"}) {
    EXPECT_EQ(call(method, open(0, 0)).kind, Kind::NotImplemented) << '"' << method << '"';
  }
  EXPECT_FALSE(held(0));
}

struct PlainReply {
  const char* name;
  const char* method;
  EncodableValue arguments;
  EncodableValue expected;
};

// Catches camera failures turned into error replies instead of false, null or an empty list.
TEST_F(CamhiveProtocolTest, CameraFailuresArePlainReplies) {
  const PlainReply cases[] = {
      {"openOutOfRange", "openCamera", open(2, 0), false},
      {"openNegative", "openCamera", open(-1, 0), false},
      {"captureNotOpen", "captureFrame", cam(3), EncodableValue()},
      {"releaseNotOpen", "releaseCamera", cam(7), EncodableValue()},
      {"resolutionNotOpen", "setResolution",
       EncodableMap{{"width", 640}, {"height", 480}, {"camNum", 3}}, false},
      {"listNotOpen", "listResolutions", cam(3), EncodableList{}},
  };
  for (const PlainReply& c : cases) {
    const MethodReply reply = call(c.method, c.arguments);
    EXPECT_EQ(reply.kind, Kind::Success) << c.name;
    EXPECT_EQ(reply.value, c.expected) << c.name;
  }
  EXPECT_TRUE(log_.contains("❌ Camera index out of range: 2"));
  EXPECT_TRUE(log_.contains("⚠️ Camera 7 already released or not found."));
}

// Catches a wrong device list (order, names) or a platform text claiming macOS on Linux.
TEST_F(CamhiveProtocolTest, ListsDevicesAndNamesThePlatform) {
  const MethodReply devices = call("getDeviceList");
  EXPECT_EQ(devices.value,
            EncodableValue(EncodableList{"Synthetic Camera 1", "Synthetic Camera 2"}));
  EXPECT_TRUE(log_.contains("✅listDevices in CamhivePlugin is called"));

  const MethodReply version = call("getPlatformVersion", EncodableMap{{"ignored", 1}});
  ASSERT_TRUE(version.value.is<std::string>());
  const std::string text = *version.value.get<std::string>();
  EXPECT_FALSE(text.empty());
#ifdef __APPLE__
  EXPECT_EQ(text.rfind("macOS ", 0), 0u) << text;
#else
  EXPECT_NE(text.rfind("macOS ", 0), 0u) << text;
#endif
}

// Catches a frame before the first conversion, a malformed frame map, a fetch that consumes the
// frame, a size taken from the call's arguments, and a frame that survives release.
TEST_F(CamhiveProtocolTest, OpenCaptureRelease) {
  EncodableMap args = open(0, 1);
  args["width"] = 640;
  args["height"] = 480;
  EXPECT_EQ(call("openCamera", args).value, EncodableValue(true));
  EXPECT_TRUE(log_.contains("✅ openCamera in CamhivePlugin is called=="));
  EXPECT_TRUE(log_.contains("[Camhive] openCamera called - cameraIndex: 0, camNum: 1"));
  EXPECT_EQ(backend_->camera(0).activeFormat(), (PixelFormat{1280, 720, kSyntheticFourcc}));

  EXPECT_TRUE(call("captureFrame", cam(1)).value.isNull());
  ASSERT_TRUE(backend_->step(0));

  const MethodReply first = call("captureFrame", cam(1));
  ASSERT_TRUE(first.value.is<EncodableMap>());
  const EncodableMap& frame = *first.value.get<EncodableMap>();
  EXPECT_EQ(frame.size(), 6u);
  EXPECT_EQ(frame.at("width"), EncodableValue(640));
  // The frame's capture instant (monotonic nanoseconds) and number ride along.
  ASSERT_TRUE(frame.at("captureTimeNs").is<std::int64_t>());
  EXPECT_GT(*frame.at("captureTimeNs").get<std::int64_t>(), 0);
  EXPECT_EQ(frame.at("sequence"), EncodableValue(std::int64_t(0)));
  EXPECT_EQ(frame.at("height"), EncodableValue(480));
  EXPECT_EQ(frame.at("camNum"), EncodableValue(1));
  ASSERT_TRUE(frame.at("rgbData").is<Bytes>());
  EXPECT_EQ(frame.at("rgbData").get<Bytes>()->size(), 921600u);
  EXPECT_EQ(call("captureFrame", cam(1)).value, first.value);

  EXPECT_TRUE(call("releaseCamera", cam(1)).value.isNull());
  EXPECT_TRUE(log_.contains("✅ Camera 1 released."));
  EXPECT_TRUE(call("captureFrame", cam(1)).value.isNull());
  EXPECT_FALSE(held(0));

  // Opens and releases naming their request: a release with another token is ignored.
  EncodableMap tagged = open(0, 2);
  tagged["token"] = std::int64_t(41);
  EXPECT_EQ(call("openCamera", tagged).value, EncodableValue(true));
  EXPECT_TRUE(call("releaseCamera", EncodableMap{{"camNum", 2}, {"token", std::int64_t(40)}})
                  .value.isNull());
  EXPECT_TRUE(held(0)) << "a stale release keeps the newer open";
  call("releaseCamera", EncodableMap{{"camNum", 2}, {"token", std::int64_t(41)}});
  EXPECT_FALSE(held(0));
}

// Catches formats listed out of device order, with the code not in decimal, and a resolution
// change that is not exact or that changes the delivered frame size.
TEST_F(CamhiveProtocolTest, ResolutionsAndResolutionChange) {
  ASSERT_EQ(call("openCamera", open(1, 0)).value, EncodableValue(true));
  const EncodableList expected = {
      EncodableMap{{"width", 1280}, {"height", 720}, {"format", "875713089"}},
      EncodableMap{{"width", 640}, {"height", 480}, {"format", "875713089"}},
      EncodableMap{{"width", 1920}, {"height", 1080}, {"format", "875713089"}}};
  EXPECT_EQ(call("listResolutions", cam(0)).value, EncodableValue(expected));

  const auto resize = [&](int w, int h) {
    return call("setResolution", EncodableMap{{"width", w}, {"height", h}, {"camNum", 0}});
  };
  EXPECT_EQ(resize(800, 600).value, EncodableValue(false));
  EXPECT_TRUE(log_.contains("❌ Resolution 800x600 not supported by device."));
  EXPECT_EQ(resize(1920, 1080).value, EncodableValue(true));
  EXPECT_EQ(backend_->camera(1).activeFormat(), (PixelFormat{1920, 1080, kSyntheticFourcc}));
  ASSERT_TRUE(backend_->step(1));
  const MethodReply frame = call("captureFrame", cam(0));
  ASSERT_TRUE(frame.value.is<EncodableMap>());
  EXPECT_EQ(frame.value.find("width")->get<std::int64_t>()[0], 640);
  EXPECT_EQ(frame.value.find("rgbData")->get<Bytes>()->size(), 921600u);
}

// Catches the camera view's tap-to-switch failing when it cycles back to a device it used
// before under the same number.
TEST_F(CamhiveProtocolTest, SwitchingDevicesUnderOneNumberCyclesBack) {
  for (int device : {0, 1, 0, 1}) {
    EXPECT_EQ(call("openCamera", open(device, 0)).value, EncodableValue(true)) << device;
    EXPECT_TRUE(held(device));
    EXPECT_FALSE(held(1 - device));
  }
}

// Catches races between cameras delivering on their own threads and calls served on the
// platform thread (run under ThreadSanitizer), and frames crossing camera numbers: each camera
// paints its own colour, and every frame fetched under a number must show that camera's colour.
TEST(CamhiveFramesTest, FramesArriveWhileCallsAreServedAndNeverCross) {
  static const std::uint8_t kColours[2][3] = {{200, 0, 0}, {0, 0, 200}};
  auto backend = std::make_shared<testing::FakeBackend>();
  std::vector<std::shared_ptr<testing::FakeCamera>> cameras;
  for (const auto& c : kColours) {
    cameras.push_back(backend->add(std::make_shared<testing::FakeCamera>(
        "cam", std::vector<PixelFormat>{{640, 480, 1}}, PixelFormat{640, 480, 1},
        testing::solid(c[0], c[1], c[2]))));
  }
  testing::LogRecorder log;
  PluginOnChannel channel(backend, log.sink());
  // Device 0 under number 1 and device 1 under number 0, so an echo of the number proves nothing.
  ASSERT_EQ(channel.call("openCamera", open(0, 1)).value, EncodableValue(true));
  ASSERT_EQ(channel.call("openCamera", open(1, 0)).value, EncodableValue(true));
  const auto colourOf = [](int camNum) { return kColours[1 - camNum]; };

  std::atomic<int> running{2};
  std::vector<std::thread> threads;
  for (auto& camera : cameras) {
    threads.emplace_back([&running, camera] {
      for (int n = 0; n < 20; ++n) camera->emit();
      --running;
    });
  }
  const auto checkFrame = [&](int camNum) {
    const MethodReply reply = channel.call("captureFrame", cam(camNum));
    EXPECT_EQ(reply.kind, Kind::Success);
    if (reply.value.isNull()) return false;
    EXPECT_EQ(reply.value.find("camNum")->get<std::int64_t>()[0], camNum);
    const Bytes& rgb = *reply.value.find("rgbData")->get<Bytes>();
    EXPECT_TRUE(testing::fittedAs(rgb, {0, 0, 640, 480}, testing::solidIn(colourOf(camNum))))
        << "camera number " << camNum;
    return true;
  };
  while (running > 0) {
    for (int camNum = 0; camNum < 2; ++camNum) checkFrame(camNum);
  }
  for (auto& t : threads) t.join();
  for (int camNum = 0; camNum < 2; ++camNum) EXPECT_TRUE(checkFrame(camNum)) << camNum;
  EXPECT_TRUE(channel.call("releaseCamera", cam(0)).value.isNull());
  EXPECT_TRUE(channel.call("releaseCamera", cam(1)).value.isNull());
}

}  // namespace
}  // namespace camhive
