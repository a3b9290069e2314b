#include "engine/channel/messenger.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "channel_test_support.h"
#include "engine/channel/standard_codec.h"

namespace engine::channel {
namespace {

using MessengerTest = ChannelFixture;

// Catches handlers run on the UI thread, and replies delivered off the UI thread or before the
// UI scheduler runs.
TEST_F(MessengerTest, HandlerRunsOnPlatformThreadAndReplyWaitsForTheUiLoop) {
  std::promise<std::thread::id> handlerThread;
  messenger->setHandler("ch", [&](const Bytes& message, std::function<void(Bytes)> reply) {
    reply(Bytes{message.rbegin(), message.rend()});
    handlerThread.set_value(std::this_thread::get_id());
  });
  std::optional<Bytes> got;
  std::thread::id replyThread;
  messenger->send("ch", {1, 2, 3}, [&](std::optional<Bytes> reply) {
    got = std::move(reply);
    replyThread = std::this_thread::get_id();
  });

  EXPECT_NE(handlerThread.get_future().get(), std::this_thread::get_id());
  EXPECT_FALSE(got.has_value()) << "reply ran before the UI scheduler did";
  pumpUntil([&] { return got.has_value(); });
  EXPECT_EQ(replyThread, std::this_thread::get_id());
  EXPECT_EQ(*got, (Bytes{3, 2, 1}));
}

// Catches calls handled out of order or concurrently, and replies delivered out of order.
TEST_F(MessengerTest, HandlesCallsOneAtATimeInOrder) {
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<int> handled;  // platform thread only, read after all replies
  messenger->setHandler("ch", [&](const Bytes& message, std::function<void(Bytes)> reply) {
    if (running.fetch_add(1) != 0) overlapped = true;
    handled.push_back(message[0]);
    running.fetch_sub(1);
    reply(message);
  });
  std::vector<int> replies;
  for (std::uint8_t i = 0; i < 50; ++i)
    messenger->send("ch", {i},
                    [&](std::optional<Bytes> r) { replies.push_back(r ? (*r)[0] : -1); });
  pumpUntil([&] { return replies.size() == 50; });
  EXPECT_FALSE(overlapped);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(handled[i], i);
    EXPECT_EQ(replies[i], i);
  }
}

// Catches a missing handler answered with bytes, or not answered at all, and a removed handler
// that keeps answering.
TEST_F(MessengerTest, RepliesNulloptWithoutHandler) {
  std::optional<std::optional<Bytes>> got;
  auto onReply = [&](std::optional<Bytes> r) { got = std::move(r); };
  messenger->send("nobody", {1}, onReply);
  pumpUntil([&] { return got.has_value(); });
  EXPECT_FALSE(got->has_value());

  messenger->setHandler("ch", [](const Bytes&, std::function<void(Bytes)> reply) { reply({7}); });
  messenger->setHandler("ch", {});
  got.reset();
  messenger->send("ch", {1}, onReply);
  pumpUntil([&] { return got.has_value(); });
  EXPECT_FALSE(got->has_value());
}

MethodReply decoded(const std::optional<Bytes>& bytes) {
  EXPECT_TRUE(bytes.has_value());
  return bytes ? StandardMethodCodec::decodeEnvelope(*bytes) : MethodReply{};
}

// Catches a throwing or silent handler that leaves its caller waiting or wedges the platform
// thread for the calls after it.
TEST_F(MessengerTest, AnswersForHandlersThatThrowOrNeverReply) {
  messenger->setHandler("throws", [](const Bytes&, std::function<void(Bytes)>) {
    throw std::runtime_error("camera exploded");
  });
  messenger->setHandler("throwsOther", [](const Bytes&, std::function<void(Bytes)>) { throw 42; });
  messenger->setHandler("silent", [](const Bytes&, std::function<void(Bytes)>) {});
  messenger->setHandler("echo", [](const Bytes& m, std::function<void(Bytes)> reply) { reply(m); });

  std::vector<std::optional<Bytes>> got;
  for (const char* channel : {"throws", "throwsOther", "silent", "echo"})
    messenger->send(channel, {5}, [&](std::optional<Bytes> r) { got.push_back(std::move(r)); });
  pumpUntil([&] { return got.size() == 4; });

  const MethodReply thrown = decoded(got[0]);
  EXPECT_EQ(thrown.kind, MethodReply::Kind::Error);
  EXPECT_EQ(thrown.code, "error");
  EXPECT_EQ(thrown.message, "camera exploded");
  EXPECT_EQ(decoded(got[1]).code, "error");
  const MethodReply silent = decoded(got[2]);
  EXPECT_EQ(silent.kind, MethodReply::Kind::Error);
  EXPECT_EQ(silent.code, "NO_REPLY");
  EXPECT_NE(silent.message.find("silent"), std::string::npos);
  EXPECT_EQ(got[3], (Bytes{5}));
}

// Catches a second answer delivered to the caller, or an exception after the reply overriding it.
TEST_F(MessengerTest, DeliversOnlyTheFirstReply) {
  messenger->setHandler("twice", [](const Bytes&, std::function<void(Bytes)> reply) {
    reply({1});
    reply({2});
  });
  messenger->setHandler("replyThenThrow", [](const Bytes&, std::function<void(Bytes)> reply) {
    reply({3});
    throw std::runtime_error("late");
  });
  std::vector<Bytes> got;
  for (const char* channel : {"twice", "replyThenThrow"})
    messenger->send(channel, {},
                    [&](std::optional<Bytes> r) { got.push_back(r.value_or(Bytes{})); });
  drainPlatformThread();
  EXPECT_EQ(got, (std::vector<Bytes>{{1}, {3}}));
}

// Catches replies from other threads being lost, and a kept reply function answering NO_REPLY
// while it is still alive.
TEST_F(MessengerTest, AcceptsALaterReplyFromAnotherThread) {
  std::promise<std::function<void(Bytes)>> kept;
  messenger->setHandler("async", [&](const Bytes&, std::function<void(Bytes)> reply) {
    kept.set_value(std::move(reply));
  });
  std::optional<Bytes> got;
  messenger->send("async", {}, [&](std::optional<Bytes> r) { got = std::move(r); });
  auto reply = kept.get_future().get();
  drainPlatformThread();
  EXPECT_FALSE(got.has_value());
  std::thread worker([reply = std::move(reply)] { reply({9}); });
  worker.join();
  pumpUntil([&] { return got.has_value(); });
  EXPECT_EQ(*got, (Bytes{9}));
}

// Catches use-after-free when replies come after the messenger is destroyed, whether the reply
// was already queued for the UI thread or is sent later by a plug-in that kept it.
TEST_F(MessengerTest, DropsRepliesAfterDestruction) {
  std::promise<void> queued;
  std::promise<std::function<void(Bytes)>> kept;
  messenger->setHandler("now", [&](const Bytes&, std::function<void(Bytes)> reply) {
    reply({1});
    queued.set_value();
  });
  std::promise<std::function<void(Bytes)>> keptUnanswered;
  messenger->setHandler("later", [&](const Bytes&, std::function<void(Bytes)> reply) {
    kept.set_value(std::move(reply));
  });
  messenger->setHandler("never", [&](const Bytes&, std::function<void(Bytes)> reply) {
    keptUnanswered.set_value(std::move(reply));
  });
  int delivered = 0;
  for (const char* channel : {"now", "later", "never"})
    messenger->send(channel, {}, [&](std::optional<Bytes>) { ++delivered; });
  queued.get_future().wait();
  auto lateReply = kept.get_future().get();
  auto unanswered = keptUnanswered.get_future().get();

  messenger.reset();
  lateReply({2});
  unanswered = nullptr;  // the last copy dropped unanswered: no NO_REPLY to a dead messenger
  ui.runPending();
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(ui.pendingCount(), 0u);
}

}  // namespace
}  // namespace engine::channel
