#include <gtest/gtest.h>

#include "engine/testing/fake_http_transport.h"
#include "engine/testing/manual_scheduler.h"

using engine::FakeHttpTransport;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Millis;

namespace {

HttpRequest requestTo(const QString& path, Millis timeout = Millis(20000)) {
  HttpRequest r;
  r.url = QUrl("http://127.0.0.1:1/api.php" + path + "?q=1");
  r.timeout = timeout;
  return r;
}

class FakeTransportTest : public ::testing::Test {
 protected:
  void send(const QString& path, Millis timeout = Millis(20000)) {
    fake.send(requestTo(path, timeout), [this](const HttpResponse& r) { got.push_back(r); });
  }
  engine::ManualScheduler scheduler;
  FakeHttpTransport fake{scheduler};
  std::vector<HttpResponse> got;
};

}  // namespace

// Catches answers delivered inside send() (real transports never do), scripts used out of order,
// or a default that replaces the queue instead of following it.
TEST_F(FakeTransportTest, QueuedThenDefaultDeliveredLater) {
  fake.enqueue("/a", FakeHttpTransport::answer("one"));
  fake.enqueue("/a", FakeHttpTransport::answer("two", 500));
  fake.setDefault("/a", FakeHttpTransport::failure("down"));
  for (int i = 0; i < 4; ++i) send("/a");
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(fake.undelivered(), 4u);
  scheduler.runPending();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].body, "one");
  EXPECT_EQ(got[1].status, 500);
  EXPECT_TRUE(got[1].ok);
  EXPECT_FALSE(got[2].ok);
  EXPECT_EQ(got[2].error, "down");
  EXPECT_FALSE(got[3].ok);
  EXPECT_EQ(fake.countFor("/a"), 4u);
  EXPECT_EQ(fake.countFor("/b"), 0u);
  EXPECT_EQ(fake.undelivered(), 0u);
}

// Catches a hang that answers before the request's own time-out, or never.
TEST_F(FakeTransportTest, UnscriptedRequestFailsAtItsTimeout) {
  send("/silent", Millis(1500));
  scheduler.advance(Millis(1499));
  EXPECT_TRUE(got.empty());
  scheduler.advance(Millis(1));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ok);
  EXPECT_TRUE(got[0].error.contains("timed out"));
}

// Catches a delay ignored, and answers delivered after the transport is gone.
TEST_F(FakeTransportTest, DelayAndDestruction) {
  fake.enqueue("/slow", FakeHttpTransport::answer("late", 200, Millis(300)));
  send("/slow");
  scheduler.advance(Millis(299));
  EXPECT_TRUE(got.empty());
  scheduler.advance(Millis(1));
  EXPECT_EQ(got.size(), 1u);

  auto other = std::make_unique<FakeHttpTransport>(scheduler);
  other->setDefault("/x", FakeHttpTransport::answer("never"));
  bool called = false;
  other->send(requestTo("/x"), [&called](const HttpResponse&) { called = true; });
  other.reset();
  scheduler.advance(Millis(100));
  EXPECT_FALSE(called);
}
