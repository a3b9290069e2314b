#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/net/http_transport.h"

/// A form parameter's value: a text, or an integer sent as its decimal text.
using HttpParamValue = std::variant<QString, qint64>;
/// Form parameters in the order they are sent.
using HttpParams = std::vector<std::pair<QString, HttpParamValue>>;
/// A decoded service answer; empty when no usable answer arrived.
using HttpAnswer = std::optional<QJsonObject>;

/// The one client of the competition service. Every request is a form-encoded POST to base URL +
/// endpoint (an HttpPorts text) with an empty "token" header; its answer is decoded from JSON and
/// handed to the caller on the UI thread.
///
/// A transport failure (no connection, time-out, HTTP status outside 200–299) gives the caller an
/// empty answer at once and, while fewer than 21 failures happened in a row, sends the same
/// request again after a back-off (retryDelay); the repeat's answer goes to nobody and a failing
/// repeat starts the next one.
/// `retryCount` is shared by all requests, so failures of different requests add up, and any
/// answer sets it back to 0. An answer that is not a JSON object is logged as a format error and
/// handed over as empty. Nothing is ever cancelled; a silent server ends by the time-out.
///
/// The log shows the endpoint path and the body parameters, never the query: it carries the
/// application secret.
class HttpManager {
 public:
  using AnswerCallback = std::function<void(const HttpAnswer&)>;

  /// The application's one instance (in the current application context); created on first
  /// call.
  static HttpManager& getInstance();
  /// Headers of every request: one "token" with an empty value, built anew each time.
  static QList<QPair<QByteArray, QByteArray>> getAuthorizationHeader();

  /// Posts `params` to `path` (an HttpPorts text); `onAnswer` gets the decoded answer, or nothing
  /// when the request failed. `onAnswer` may be empty.
  void post(const QString& path, const HttpParams& params, AnswerCallback onAnswer);

  /// Failures in a row after which a failed request starts no repeat.
  static constexpr int kMaxRetries = 20;
  /// Wait before repeat number `repeat` (from 1): `first` doubled per repeat, at most `max`, less
  /// up to half of it by `random` (0 ≤ random < 1), so failing clients do not repeat in step.
  static engine::Millis retryDelay(int repeat, engine::Millis first, engine::Millis max,
                                   double random);

  /// The transport every request goes through: the application context's, a Qt Network one
  /// unless another was set there (tests set a scripted one).
  static std::shared_ptr<engine::HttpTransport> httpClient();
  /// Guards against creating the client twice in quick succession; released 1 s after creation.
  static bool& isInitLocked();
  /// Consecutive failed requests, shared by all requests.
  static int& retryCount();

  ~HttpManager();

 private:
  HttpManager();
  static void onResponse(const QString& path, const HttpParams& params,
                         const engine::HttpResponse& response, const AnswerCallback& onAnswer);

  engine::Handle initUnlock_;
  std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};
