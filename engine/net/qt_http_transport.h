#pragma once

#include <memory>
#include <unordered_set>

#include "engine/net/http_transport.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace engine {

/// Production transport over Qt Network. Lives on the UI thread; completions arrive there through
/// the Qt event loop. An HTTP error status still counts as an answer (status and body are
/// delivered); connection failures and time-outs are delivered with `ok` false. The time-out of
/// each request is a transfer time-out: it fires when no bytes moved for that long.
class QtHttpTransport : public HttpTransport {
 public:
  QtHttpTransport();
  /// Aborts requests still in flight; their completions are never called.
  ~QtHttpTransport() override;
  QtHttpTransport(const QtHttpTransport&) = delete;
  QtHttpTransport& operator=(const QtHttpTransport&) = delete;

  void send(const HttpRequest& request, std::function<void(const HttpResponse&)> done) override;

  /// Requests sent and not yet completed.
  std::size_t inFlight() const { return pending_.size(); }

 private:
  void finish(QNetworkReply* reply, const HttpRequest& request,
              const std::function<void(const HttpResponse&)>& done);

  std::unique_ptr<QNetworkAccessManager> manager_;
  std::unordered_set<QNetworkReply*> pending_;
};

}  // namespace engine
