#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "engine/channel/encodable_value.h"
#include "engine/channel/messenger.h"
#include "engine/channel/method_channel.h"
#include "engine/testing/manual_scheduler.h"

namespace engine::channel {

// Readable values in assertion failures.
inline void PrintTo(const EncodableValue& value, std::ostream* os) {
  *os << value.toString();
}

/// A UI scheduler in virtual time and a messenger whose platform thread is real.
class ChannelFixture : public ::testing::Test {
 protected:
  /// Runs what the platform thread posts to the UI thread until `done()` holds.
  void pumpUntil(const std::function<bool()>& done) {
    while (!done()) ASSERT_TRUE(ui.waitForPosted()) << "nothing was posted back to the UI thread";
  }

  /// Returns once the platform thread has finished every call sent so far and their replies, if
  /// any, have run on the UI thread.
  void drainPlatformThread() {
    bool done = false;
    messenger->setHandler("fence",
                          [](const Bytes&, std::function<void(Bytes)> reply) { reply({}); });
    messenger->send("fence", {}, [&](std::optional<Bytes>) { done = true; });
    pumpUntil([&] { return done; });
  }

  /// Invokes `method` and waits for its reply.
  MethodReply call(MethodChannel& channel, const std::string& method, EncodableValue args = {}) {
    std::optional<MethodReply> got;
    channel.invokeMethod(method, std::move(args), [&](const MethodReply& r) { got = r; });
    pumpUntil([&] { return got.has_value(); });
    return got.value_or(MethodReply{});
  }

  ManualScheduler ui;
  std::unique_ptr<Messenger> messenger = std::make_unique<Messenger>(ui);
};

}  // namespace engine::channel
