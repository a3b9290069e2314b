/*
 * Posts form-encoded requests and hands each caller a JSON object, or nullopt on failure. post
 * builds and sends the request, and onResponse judges the answer and schedules repeats. The
 * client, its init lock and the retry count live in the current context's http state, so requests
 * share one count, which any 2xx answer resets. A failed request is reported to its caller without
 * waiting for the repeat, which is sent with no callback.
 */
#include "app/managers/http_manager.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "app/managers/http_ports.h"
#include "app/state/app_context.h"
#include "app/state/service_settings.h"
#include "engine/core/log.h"
#include "engine/net/url_safety.h"

namespace {

const QString kDashes = QStringLiteral("-------------------------");

QString valueText(const HttpParamValue& value) {
  if (const auto* text = std::get_if<QString>(&value)) return *text;
  return QString::number(std::get<qint64>(value));
}

// Every byte but the unreserved ones is percent-encoded, so '+' arrives as "%2B" and a space as
// "%20": a standard form decoder reads back exactly the text that was sent.
QByteArray formBody(const HttpParams& params) {
  QByteArray body;
  for (const auto& [name, value] : params) {
    if (!body.isEmpty()) body += '&';
    body += name.toUtf8().toPercentEncoding() + '=' + valueText(value).toUtf8().toPercentEncoding();
  }
  return body;
}

QString paramsText(const HttpParams& params) {
  QStringList parts;
  for (const auto& [name, value] : params) parts << name + ": " + valueText(value);
  return "{" + parts.join(", ") + "}";
}

QString headersText(const QList<QPair<QByteArray, QByteArray>>& headers) {
  QStringList parts;
  for (const auto& [name, value] : headers)
    parts << QString::fromUtf8(name) + ": " + QString::fromUtf8(value);
  return "{" + parts.join(", ") + "}";
}

// Failure texts come from the network layer and may quote the request address; the secret in its
// query must not reach the log.
QString withoutSecret(QString text) {
  // Cuts the whole query, from '?' up to the next space or quote, when it contains app_secret=.
  // The replacements below deal with the secret where it stands outside such a query.
  static const QRegularExpression query(QStringLiteral("\\?[^\\s\"']*app_secret=[^\\s\"']*"));
  text.remove(query);
  const QString secret = app::AppContext::current().settings().appSecret;
  // Replacing an empty text would match at every position and fill the message with markers.
  if (secret.isEmpty()) return text;
  text.replace(secret, QStringLiteral("<hidden>"));
  // In an address the secret may stand percent-encoded, "a+b" as "a%2Bb", which the plain
  // replacement does not find.
  text.replace(QString::fromLatin1(secret.toUtf8().toPercentEncoding()),
               QStringLiteral("<hidden>"));
  return text;
}

}  // namespace

// The state's out-of-line members live here, where HttpManager is complete.
HttpClientState::HttpClientState() = default;
HttpClientState::~HttpClientState() = default;
void HttpClientState::resetInstance() {
  instance.reset();
}

HttpManager& HttpManager::getInstance() {
  auto& state = app::AppContext::current().http();
  if (!state.instance) state.instance.reset(new HttpManager());
  return *state.instance;
}

HttpManager::HttpManager() {
  // A client made while the lock is still set leaves it alone and schedules no unlock of its own.
  if (isInitLocked()) return;
  isInitLocked() = true;
  auto& context = app::AppContext::current();
  // The lock lives in the context, which may go before the scheduler runs this.
  initUnlock_ = context.scheduler().after(
      std::chrono::seconds(1), [&state = context.http()] { state.isInitLocked = false; });
}

HttpManager::~HttpManager() {
  // The unlock task holds a reference to the context's http state, so it must not run once that
  // state is gone.
  initUnlock_.cancel();
}

std::shared_ptr<engine::HttpTransport> HttpManager::httpClient() {
  return app::AppContext::current().httpTransport();
}

bool& HttpManager::isInitLocked() {
  return app::AppContext::current().http().isInitLocked;
}

int& HttpManager::retryCount() {
  return app::AppContext::current().http().retryCount;
}

// Doubles `first` for each repeat after the first, caps it at `max`, then takes off up to half at
// random so that clients do not all repeat at once. With first 1000, max 30000 and repeat 3, the
// full delay is 4000 ms; random 0.5 takes off 1000 and leaves 3000. The loop ends once the cap is
// reached, so a large repeat count cannot overflow.
engine::Millis HttpManager::retryDelay(int repeat, engine::Millis first, engine::Millis max,
                                       double random) {
  double full = double(first.count());
  for (int i = 1; i < repeat && full < double(max.count()); ++i) full *= 2;
  full = std::min(full, double(max.count()));
  return engine::Millis(qint64(full - full / 2 * std::clamp(random, 0.0, 1.0)));
}

QList<QPair<QByteArray, QByteArray>> HttpManager::getAuthorizationHeader() {
  return {{QByteArray("token"), QByteArray("")}};
}

void HttpManager::post(const QString& path, const HttpParams& params, AnswerCallback onAnswer) {
  const auto headers = getAuthorizationHeader();
  engine::logLine("_authorization", headersText(headers));
  // Log lines use the path without its query, because the query carries the application secret;
  // the request itself uses the full path.
  const QString endpoint = HttpPorts::withoutQuery(path);
  engine::logLine("post========进入---", endpoint + "\n" + kDashes + "\n" + paramsText(params));
  engine::logLine("后台传参数", endpoint + " " + paramsText(params));

  const auto& settings = app::AppContext::current().settings();
  engine::HttpRequest request;
  request.url = QUrl(settings.baseUrl + path);
  // The query carries the application secret: never over plain http off this machine unless
  // the operator said so.
  if (!engine::isPrivateTransport(request.url) && !settings.allowInsecureService) {
    engine::logLine("post refused", "plain http to " + request.url.host() +
                                        " (use https or --allow-insecure-service)==" + endpoint);
    // Posted rather than called directly, so the callback does not run inside post. A refusal
    // neither counts as a failure nor leads to a repeat.
    if (onAnswer)
      app::AppContext::current().scheduler().post(
          [onAnswer = std::move(onAnswer)] { onAnswer(std::nullopt); });
    return;
  }
  request.headers = headers;
  request.body = formBody(params);
  request.contentType = "application/x-www-form-urlencoded";
  request.timeout = settings.timeout;
  request.deadline = settings.deadline;
  request.maxBytes = settings.maxJsonBytes;
  // An answer that arrives after the application (and this client) went is dropped.
  std::weak_ptr<const int> alive = lifetime_;
  // The path and params are captured by value because onResponse needs them to send the request
  // again after this call has returned.
  httpClient()->send(request, [alive, path, params, onAnswer = std::move(onAnswer)](
                                  const engine::HttpResponse& response) {
    if (!alive.expired()) onResponse(path, params, response, onAnswer);
  });
}

void HttpManager::onResponse(const QString& path, const HttpParams& params,
                             const engine::HttpResponse& response, const AnswerCallback& onAnswer) {
  const QString endpoint = HttpPorts::withoutQuery(path);
  if (response.ok && response.status >= 200 && response.status <= 299) {
    // Reset before the body is read, so a 2xx answer that is no JSON object still clears the
    // count. Such an answer, `[1]` for example, gives the caller nullopt and is not repeated.
    retryCount() = 0;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
      const QString why = error.error != QJsonParseError::NoError ? error.errorString()
                                                                  : QStringLiteral("not an object");
      engine::logLine("FormatException", endpoint + " answer unreadable: " + why);
      if (onAnswer) onAnswer(std::nullopt);
      return;
    }
    if (onAnswer) onAnswer(doc.object());
    return;
  }

  // `ok` tells whether an HTTP answer came at all: a 404 is logged by its status, a broken
  // connection by the transport's error text.
  const QString failure =
      response.ok ? QStringLiteral("HTTP status %1").arg(response.status) : response.error;
  // Counts failures across all requests since the last 2xx answer, not those of this request
  // alone. Once it exceeds kMaxRetries, further failures are not repeated until a success resets
  // it.
  ++retryCount();
  if (retryCount() <= kMaxRetries) {
    engine::logLine("post", QString::number(retryCount()) + "==" + withoutSecret(failure) +
                                "==" + endpoint + "\n" + kDashes + "\n" + paramsText(params));
    auto& context = app::AppContext::current();
    const engine::Millis delay =
        retryDelay(retryCount(), context.settings().retryFirstDelay,
                   context.settings().retryMaxDelay, QRandomGenerator::global()->generateDouble());
    // A repeat due after the client went is dropped.
    std::weak_ptr<const int> alive = getInstance().lifetime_;
    // The repeat gets an empty callback because the caller is told nullopt below; passing
    // `onAnswer` on would answer it twice.
    context.scheduler().after(delay, [alive, path, params] {
      if (!alive.expired()) getInstance().post(path, params, {});
    });
  } else {
    engine::logLine("post", "gave up after " + QString::number(kMaxRetries) +
                                " repeats==" + withoutSecret(failure) + "==" + endpoint);
  }
  if (onAnswer) onAnswer(std::nullopt);
}
