#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "engine/net/http_transport.h"

namespace engine {

/// Scripted transport for tests. Every request is recorded; its answer comes from a script kept
/// per URL path and is delivered through the scheduler, so it arrives on a later turn (or after
/// a virtual delay) like a real answer. A request with nothing scripted never answers and fails
/// when its own time-out has passed, as a silent server would.
class FakeHttpTransport : public HttpTransport {
 public:
  /// One scripted answer.
  struct Reply {
    HttpResponse response;
    Millis delay{0};
    bool hang = false;  // no answer: fail once the request's time-out has passed
  };

  explicit FakeHttpTransport(Scheduler& scheduler) : scheduler_(&scheduler) {}
  /// Cancels answers not yet delivered.
  ~FakeHttpTransport() override;
  FakeHttpTransport(const FakeHttpTransport&) = delete;
  FakeHttpTransport& operator=(const FakeHttpTransport&) = delete;

  /// An HTTP answer with `status` and `body`.
  static Reply answer(const QByteArray& body, int status = 200, Millis delay = Millis(0));
  /// No answer: a connection failure described by `error`.
  static Reply failure(const QString& error, Millis delay = Millis(0));
  /// No answer until the request's time-out, then a time-out failure.
  static Reply hang();

  /// Queues `reply` for the next request whose URL path ends with `path`; queued replies are used
  /// in order, before the default.
  void enqueue(const QString& path, Reply reply);
  /// The reply for `path` whenever its queue is empty.
  void setDefault(const QString& path, Reply reply);

  void send(const HttpRequest& request, std::function<void(const HttpResponse&)> done) override;

  /// Every request sent so far, in order.
  const std::vector<HttpRequest>& requests() const { return requests_; }
  /// Requests sent so far whose URL path ends with `path`.
  std::size_t countFor(const QString& path) const;
  /// Answers scheduled and not yet delivered.
  std::size_t undelivered() const;

 private:
  struct Script {
    std::deque<Reply> queued;
    std::optional<Reply> fallback;
  };
  Reply next(const QUrl& url);

  Scheduler* scheduler_;
  std::vector<std::pair<QString, Script>> scripts_;  // in the order first scripted
  std::vector<HttpRequest> requests_;
  struct Delivery {
    Handle handle;
    std::shared_ptr<bool> delivered;
  };
  std::vector<Delivery> deliveries_;
};

}  // namespace engine
