/*
 * Exercises the app's camera client against a substitute handler on a real messenger, under a
 * scheduler the test drives by hand. A test installs an answer, starts an operation through a
 * typed helper, and the helper pumps the scheduler until the callback delivers a CamhiveResult,
 * whose value() yields the payload or throws. Received calls collect in a mutex-guarded list for
 * later comparison. Outcomes fall into three groups: a missing plug-in and malformed replies
 * throw, error and null replies become defaults, and well-formed replies come through intact.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "app/camhive/camhive.h"
#include "app/camhive/camhive_exceptions.h"
#include "app/state/app_context.h"
#include "engine/channel/messenger.h"
#include "engine/channel/method_channel.h"
#include "engine/testing/manual_scheduler.h"

namespace {

using engine::channel::Bytes;
using engine::channel::EncodableList;
using engine::channel::EncodableMap;
using engine::channel::EncodableValue;
using engine::channel::MethodCall;
using engine::channel::MethodResult;

// A stand-in plug-in on the "camhive" channel: answers every call through `answer` and records
// the calls it received.
class CamhiveClientTest : public ::testing::Test {
 protected:
  using Answer = std::function<void(const MethodCall&, MethodResult&)>;

  // Installing again replaces the previous handler, so one test can go through several answers.
  // The calls recorded so far are kept.
  void plugin(Answer answer) {
    engine::channel::MethodChannel(messenger_, "camhive")
        .setMethodCallHandler(
            [this, answer](const MethodCall& call, std::unique_ptr<MethodResult> result) {
              {
                // The inner scope drops the lock before the answer runs, so an answer that calls
                // calls() does not deadlock on this non-recursive mutex.
                std::lock_guard lock(mutex_);
                calls_.push_back(call);
              }
              // The result object dies when this lambda returns, so an answer has to reply before
              // returning and must not keep the reference.
              answer(call, *result);
            });
  }
  void answerAll(EncodableValue value) {
    plugin([value](const MethodCall&, MethodResult& r) { r.success(value); });
  }
  std::vector<MethodCall> calls() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can inspect it without holding the mutex.
    return calls_;
  }

  // Starts an operation and waits for its result, which must not arrive inside the call.
  template <class T>
  CamhiveResult<T> await(std::function<void(CamhiveCallback<T>)> start) {
    std::optional<CamhiveResult<T>> got;
    // The callback writes to a local by reference, so it must not run after await has returned.
    start([&](CamhiveResult<T> r) { got = std::move(r); });
    EXPECT_FALSE(got) << "completed inside the call";
    ui_.runPending();
    // Work already due has run by now. This loop blocks for work posted later and stops at the
    // result, or when waitForPosted gives up.
    while (!got && ui_.waitForPosted()) {
    }
    if (!got) {
      ADD_FAILURE() << "no result";
      // A failed result makes value() throw a runtime_error, so a caller expecting another
      // exception type or a default fails as well instead of hanging.
      return CamhiveResult<T>::failed(std::make_exception_ptr(std::runtime_error("no result")));
    }
    return std::move(*got);
  }
  CamhiveResult<QStringList> devices() {
    return await<QStringList>([&](auto done) { camhive_.getDeviceList(std::move(done)); });
  }
  CamhiveResult<bool> open(int camNum, int deviceIndex) {
    return await<bool>([&](auto done) { camhive_.open(camNum, deviceIndex, std::move(done)); });
  }
  CamhiveResult<std::optional<CamhiveFrame>> frame(int camNum) {
    return await<std::optional<CamhiveFrame>>(
        [&](auto done) { camhive_.captureFrame(camNum, std::move(done)); });
  }
  CamhiveResult<void> release(int camNum) {
    return await<void>([&](auto done) { camhive_.release(camNum, std::move(done)); });
  }

  // Declared first because messenger_ and context_ are built on it; reverse destruction then
  // removes both before the scheduler.
  engine::ManualScheduler ui_;
  engine::channel::Messenger messenger_{ui_};
  app::AppContext context_{ui_, &messenger_};
  Camhive camhive_;
  std::mutex mutex_;
  std::vector<MethodCall> calls_;
};

// The default size is three bytes per pixel, 640 * 480 * 3 = 921600. Another count gives a frame
// whose data contradicts its width and height.
EncodableMap frameMap(int camNum, std::size_t bytes = 640 * 480 * 3) {
  Bytes data(bytes);
  // Values run 0 to 250. A row is 1920 bytes and 1920 % 251 = 163, so neighbouring rows differ and
  // a lost or shifted row shows in a comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i % 251);
  return {{"width", 640}, {"height", 480}, {"rgbData", data}, {"camNum", camNum}};
}

// Catches a missing plug-in swallowed into a default instead of raised to the caller.
TEST_F(CamhiveClientTest, AMissingPluginIsRaised) {
  // No handler is installed yet, so these checks must come before the first plugin() call. The
  // helper itself returns normally; value() is what throws.
  EXPECT_THROW(devices().value(), MissingPluginException);
  EXPECT_THROW(open(0, 0).value(), MissingPluginException);
  EXPECT_THROW(frame(0).value(), MissingPluginException);
  EXPECT_THROW(release(0).value(), MissingPluginException);

  plugin([](const MethodCall&, MethodResult& r) { r.notImplemented(); });
  EXPECT_THROW(devices().value(), MissingPluginException);

  app::AppContext withoutPlugins(ui_);  // no messenger at all
  EXPECT_THROW(devices().value(), MissingPluginException);
}

// Catches error replies raised to the caller instead of becoming the operation's default.
TEST_F(CamhiveClientTest, ErrorRepliesBecomeDefaults) {
  plugin([](const MethodCall&, MethodResult& r) { r.error("INVALID_ARGS", "Missing camNum"); });
  EXPECT_TRUE(devices().value().isEmpty());
  EXPECT_FALSE(open(0, 0).value());
  EXPECT_FALSE(frame(0).value());
  EXPECT_NO_THROW(release(0).value());
}

// Catches null replies not turned into an empty list, false or no frame.
TEST_F(CamhiveClientTest, NullRepliesBecomeDefaults) {
  answerAll(EncodableValue());
  EXPECT_TRUE(devices().value().isEmpty());
  EXPECT_FALSE(open(0, 0).value());
  EXPECT_FALSE(frame(0).value());
  EXPECT_NO_THROW(release(0).value());
}

// Catches wrong method names or argument keys (or camNum and deviceIndex swapped) and replies
// not carried through.
TEST_F(CamhiveClientTest, SpeaksTheChannelProtocol) {
  plugin([](const MethodCall& call, MethodResult& r) {
    if (call.method == "getDeviceList") r.success(EncodableList{"Cam A", "Cam B"});
    if (call.method == "openCamera") r.success(true);
    if (call.method == "captureFrame") r.success(frameMap(1));
    if (call.method == "releaseCamera") r.success();
  });
  EXPECT_EQ(devices().value(), (QStringList{"Cam A", "Cam B"}));
  // Two different numbers, so that swapped arguments show up in the map compared below.
  EXPECT_TRUE(open(2, 5).value());
  const std::optional<CamhiveFrame> got = frame(1).value();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 640);
  EXPECT_EQ(got->height, 480);
  EXPECT_EQ(got->camNum, 1);
  // frameMap is deterministic, so a second call gives the very bytes the handler sent.
  EXPECT_EQ(got->rgbData, *frameMap(1).at("rgbData").get<Bytes>());
  // frameMap sets neither captureTimeNs nor sequence; absent keys are allowed and give 0 and -1.
  EXPECT_EQ(got->captureTimeNs, 0) << "an older plug-in says nothing of the capture";
  EXPECT_EQ(got->sequence, -1);
  release(3).value();

  const std::vector<MethodCall> sent = calls();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].method, "getDeviceList");
  // The argument must be null, not an empty map.
  EXPECT_TRUE(sent[0].arguments.isNull());
  EXPECT_EQ(sent[1].method, "openCamera");
  EXPECT_EQ(sent[1].arguments, EncodableValue(EncodableMap{{"deviceIndex", 5}, {"camNum", 2}}));
  EXPECT_EQ(sent[2].method, "captureFrame");
  EXPECT_EQ(sent[2].arguments, EncodableValue(EncodableMap{{"camNum", 1}}));
  EXPECT_EQ(sent[3].method, "releaseCamera");
  EXPECT_EQ(sent[3].arguments, EncodableValue(EncodableMap{{"camNum", 3}}));
}

// Catches replies of the wrong shape passed on as garbage (a frame whose bytes do not match its
// size would be read past its end) instead of raised.
TEST_F(CamhiveClientTest, RepliesOfTheWrongShapeAreRaised) {
  // One wrong element fails the whole list; "Cam A" is not returned alone.
  answerAll(EncodableList{"Cam A", 7});
  EXPECT_THROW(devices().value(), ReplyTypeError);
  answerAll("yes");
  EXPECT_THROW(open(0, 0).value(), ReplyTypeError);

  EncodableMap noBytes = frameMap(0);
  noBytes.erase("rgbData");
  // 1000 bytes where 640 x 480 needs 921600.
  EncodableMap shortBytes = frameMap(0, 1000);
  EncodableMap stringWidth = frameMap(0);
  stringWidth["width"] = "640";
  // The two stamp keys may be absent, but once present they must hold integers: neither 1.5 nor
  // the string "7" is converted.
  EncodableMap doubleTime = frameMap(0);
  doubleTime["captureTimeNs"] = 1.5;
  EncodableMap stringSequence = frameMap(0);
  stringSequence["sequence"] = "7";
  for (const EncodableMap& bad : {noBytes, shortBytes, stringWidth, doubleTime, stringSequence}) {
    answerAll(bad);
    EXPECT_THROW(frame(0).value(), ReplyTypeError);
  }
  EncodableMap stamped = frameMap(0);
  // Too large for 32 bits, so a narrowed time would fail the comparison.
  stamped["captureTimeNs"] = std::int64_t(123'456'789'000);
  stamped["sequence"] = std::int64_t(42);
  answerAll(stamped);
  const auto got = frame(0).value();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->captureTimeNs, 123'456'789'000);
  EXPECT_EQ(got->sequence, 42);
}

// Catches the debug lines of the operations going missing.
TEST_F(CamhiveClientTest, WritesItsDebugLines) {
  answerAll(EncodableValue());
  ::testing::internal::CaptureStdout();
  devices();
  open(1, 4);
  frame(2);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("getDeviceList\n"), std::string::npos) << out;
  // The line prints the device index before the camera number, the reverse of open(1, 4).
  EXPECT_NE(out.find("open 4 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("captureFramecaptureFramecaptureFrame====2\n"), std::string::npos) << out;
}

// Catches the facade bypassing the chosen platform implementation.
TEST_F(CamhiveClientTest, TheFacadeForwardsToTheChosenPlatform) {
  // Completes inside the call, which await reports as a failure, so this test calls camhive_
  // directly and reads the results without pumping the scheduler.
  class Recording : public CamhivePlatform {
   public:
    void getDeviceList(CamhiveCallback<QStringList> done) override {
      done(CamhiveResult<QStringList>::of({"Recorded"}));
    }
    void open(int camNum, int deviceIndex, CamhiveCallback<bool> done) override {
      // True just for camera 1 with device 2, so a facade that swaps them yields false.
      done(CamhiveResult<bool>::of(camNum == 1 && deviceIndex == 2));
    }
    void captureFrame(int, CamhiveCallback<std::optional<CamhiveFrame>> done) override {
      done(CamhiveResult<std::optional<CamhiveFrame>>::of(std::nullopt));
    }
    void release(int, CamhiveCallback<void> done) override { done(CamhiveResult<void>::of()); }
  };
  CamhivePlatform::setInstance(std::make_shared<Recording>());
  QStringList names;
  camhive_.getDeviceList([&](CamhiveResult<QStringList> r) { names = r.value(); });
  bool opened = false;
  camhive_.open(1, 2, [&](CamhiveResult<bool> r) { opened = r.value(); });
  EXPECT_EQ(names, QStringList{"Recorded"});
  EXPECT_TRUE(opened);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
