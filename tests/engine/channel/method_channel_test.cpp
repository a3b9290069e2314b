#include "engine/channel/method_channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "channel_test_support.h"
#include "engine/channel/standard_codec.h"

namespace engine::channel {
namespace {

// A plug-in like the camera one: answers by method name.
class MethodChannelTest : public ChannelFixture {
 protected:
  void SetUp() override {
    plugin.setMethodCallHandler(
        [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
          handlerThread = std::this_thread::get_id();
          if (call.method == "echo") {
            result->success(call.arguments);
          } else if (call.method == "fail") {
            result->error("INVALID_ARGS", "Missing camNum", EncodableMap{{"got", call.arguments}});
          } else if (call.method == "drop") {
            // the result goes out of scope unanswered
          } else if (call.method == "tooDeep") {
            EncodableValue v = EncodableList{};
            for (int i = 0; i < 80; ++i) v = EncodableList{std::move(v)};
            result->success(v);
          } else {
            result->notImplemented();
          }
        });
  }

  MethodChannel app{*messenger, "camhive"};
  MethodChannel plugin{*messenger, "camhive"};
  std::thread::id handlerThread;  // written on the platform thread before its reply is posted
};

// Catches any reply kind mapped to the wrong MethodReply, or its fields lost.
TEST_F(MethodChannelTest, DeliversEveryReplyKind) {
  const EncodableValue args = EncodableMap{{"camNum", 1}, {"rgbData", Bytes(921'600, 0x10)}};
  const MethodReply ok = call(app, "echo", args);
  EXPECT_EQ(ok.kind, MethodReply::Kind::Success);
  EXPECT_TRUE(ok.value == args);

  const MethodReply err = call(app, "fail", "x");
  EXPECT_EQ(err.kind, MethodReply::Kind::Error);
  EXPECT_EQ(err.code, "INVALID_ARGS");
  EXPECT_EQ(err.message, "Missing camNum");
  EXPECT_EQ(err.details, (EncodableValue(EncodableMap{{"got", "x"}})));

  EXPECT_EQ(call(app, "OpenCamera").kind, MethodReply::Kind::NotImplemented);
  EXPECT_NE(handlerThread, std::this_thread::get_id());
}

// Catches a missing plug-in reported as not-implemented or as an error, or without its names.
TEST_F(MethodChannelTest, ReportsAMissingPlugin) {
  MethodChannel other(*messenger, "nothingHere");
  const MethodReply reply = call(other, "getDeviceList");
  EXPECT_EQ(reply.kind, MethodReply::Kind::MissingPlugin);
  EXPECT_EQ(reply.message,
            "No implementation found for method getDeviceList on channel nothingHere");

  plugin.setMethodCallHandler({});
  EXPECT_EQ(call(app, "echo").kind, MethodReply::Kind::MissingPlugin);
}

// Catches a dropped result or an unencodable answer leaving the caller waiting forever.
TEST_F(MethodChannelTest, AnswersWhenTheHandlerCannot) {
  const MethodReply dropped = call(app, "drop");
  EXPECT_EQ(dropped.kind, MethodReply::Kind::Error);
  EXPECT_EQ(dropped.code, "NO_REPLY");

  const MethodReply deep = call(app, "tooDeep");
  EXPECT_EQ(deep.kind, MethodReply::Kind::Error);
  EXPECT_EQ(deep.code, "CODEC_ERROR");
}

// Catches malformed bytes crashing either side instead of becoming a "CODEC_ERROR" error.
TEST_F(MethodChannelTest, TurnsBadBytesIntoCodecErrors) {
  messenger->setHandler("garbled", [](const Bytes&, std::function<void(Bytes)> reply) {
    reply({0x00, 0x05, 0x7F});  // success envelope whose string runs past the end
  });
  MethodChannel garbled(*messenger, "garbled");
  const MethodReply reply = call(garbled, "anything");
  EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
  EXPECT_EQ(reply.code, "CODEC_ERROR");
  EXPECT_FALSE(reply.message.empty());

  bool handlerRan = false;
  MethodChannel strict(*messenger, "strict");
  strict.setMethodCallHandler(
      [&](const MethodCall&, std::unique_ptr<MethodResult> r) { handlerRan = true, r->success(); });
  std::optional<std::optional<Bytes>> raw;
  messenger->send("strict", {0x07, 0x00}, [&](std::optional<Bytes> r) { raw = std::move(r); });
  pumpUntil([&] { return raw.has_value(); });
  ASSERT_TRUE(raw->has_value());
  EXPECT_EQ(StandardMethodCodec::decodeEnvelope(**raw).code, "CODEC_ERROR");
  EXPECT_FALSE(handlerRan);
}

}  // namespace
}  // namespace engine::channel
