#pragma once

#include <memory>
#include <unordered_map>

#include "engine/net/http_transport.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace engine {

/// Production transport over Qt Network. Lives on the UI thread; completions arrive there through
/// the Qt event loop. An HTTP error status still counts as an answer (status and body are
/// delivered); connection failures and time-outs are delivered with `ok` false. The time-out of
/// each request is a transfer time-out: it fires when no bytes moved for that long; its deadline
/// bounds the whole exchange. The answer is read as it arrives and the request fails as soon as
/// the announced or received size passes its `maxBytes`. Redirects are followed only where they
/// are no less safe, at most kMaxRedirects in a row.
class QtHttpTransport : public HttpTransport {
 public:
  QtHttpTransport();
  /// Aborts requests still in flight; their completions are never called.
  ~QtHttpTransport() override;
  QtHttpTransport(const QtHttpTransport&) = delete;
  QtHttpTransport& operator=(const QtHttpTransport&) = delete;

  static constexpr int kMaxRedirects = 5;

  void send(const HttpRequest& request, std::function<void(const HttpResponse&)> done) override;

  /// Requests sent and not yet completed.
  std::size_t inFlight() const { return pending_.size(); }

 private:
  struct Exchange;
  void finish(QNetworkReply* reply);
  void take(QNetworkReply* reply, Exchange& exchange);
  static void refuse(QNetworkReply* reply, Exchange& exchange, const QString& why);

  std::unique_ptr<QNetworkAccessManager> manager_;
  std::unordered_map<QNetworkReply*, std::shared_ptr<Exchange>> pending_;
};

}  // namespace engine
