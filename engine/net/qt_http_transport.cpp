/*
 * Sends HTTP requests through one QNetworkAccessManager and turns each reply into a response for
 * the caller's callback. send() records an exchange in pending_ under its reply, and the reply's
 * signals drive the rest: take() collects the body as it arrives, while refuse() notes why an
 * exchange must end early and aborts it. Normal ends, refusals and network errors all meet in
 * finish(), which removes the record and runs the callback. Destroying the transport aborts
 * pending exchanges without calling back.
 */
#include "engine/net/qt_http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <climits>

namespace engine {

namespace {

// Qt reports an HTTP error status as a "content" (4xx) or "server" (5xx) error; the server did
// answer, so these are answers, not failures.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
  const int code = int(error);
  // A 404 arrives as Qt error 203 and a 500 as 401, so both count as answers; a refused connection
  // is error 1 and stays a failure.
  return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Qt's error texts may quote the whole request address, query included; the query can carry
// credentials, so it never leaves the transport.
QString describeFailure(QNetworkReply* reply, const HttpRequest& request) {
  const auto error = reply->error();
  // An abort by refuse() also gives the cancelled code, but finish() reports the refusal first, so
  // here the code stands for the transfer timeout.
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    return QStringLiteral("timed out after %1 ms").arg(request.timeout.count());
  // A status that was already received shows that the server had begun to answer before it closed
  // the connection.
  if (error == QNetworkReply::RemoteHostClosedError && reply->isFinished() &&
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
    return QStringLiteral("connection closed before the whole answer arrived");
  if (error == QNetworkReply::TooManyRedirectsError)
    return QStringLiteral("redirect loop: more than %1 redirects")
        .arg(QtHttpTransport::kMaxRedirects);
  QString text = reply->errorString();
  const QUrl bare = request.url.adjusted(QUrl::RemoveQuery);
  // The whole address is replaced first, in readable and then in encoded form; cutting the query
  // out earlier would keep these longer texts from matching.
  text.replace(request.url.toString(), bare.toString());
  text.replace(QString::fromLatin1(request.url.toEncoded()), bare.toString());
  if (request.url.hasQuery()) text.replace(request.url.query(QUrl::FullyEncoded), "…");
  return text;
}

}  // namespace

struct QtHttpTransport::Exchange {
  HttpRequest request;
  std::function<void(const HttpResponse&)> done;
  QByteArray body;
  QString refused;  // why the transport itself ended the exchange
};

QtHttpTransport::QtHttpTransport() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttpTransport::~QtHttpTransport() {
  // abort() emits finished(), so the map is emptied and each reply disconnected first; otherwise
  // finish() would run callbacks during destruction.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [reply, exchange] : pending) {
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    delete reply;
  }
}

void QtHttpTransport::send(const HttpRequest& request,
                           std::function<void(const HttpResponse&)> done) {
  QNetworkRequest req(request.url);
  for (const auto& [name, value] : request.headers) {
    // A null value would drop the header; an empty one must still be sent.
    req.setRawHeader(name, value.isNull() ? QByteArray("") : value);
  }
  if (!request.contentType.isEmpty())
    req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
  // This limit starts afresh whenever bytes move; the timer at the end of send() bounds the
  // exchange as a whole.
  req.setTransferTimeout(int(request.timeout.count()));
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
  req.setMaximumRedirectsAllowed(kMaxRedirects);

  QNetworkReply* reply = nullptr;
  // The method is matched exactly, so "post" in lower case goes out as a custom verb. A GET
  // ignores any body in the request.
  if (request.method == QLatin1String("POST"))
    reply = manager_->post(req, request.body);
  else if (request.method == QLatin1String("GET"))
    reply = manager_->get(req);
  else
    reply = manager_->sendCustomRequest(req, request.method.toLatin1(), request.body);
  auto exchange = std::make_shared<Exchange>();
  exchange->request = request;
  exchange->done = std::move(done);
  pending_[reply] = exchange;
  Exchange* ex = exchange.get();
  // The answer is taken as it arrives, so a body larger than allowed is never held whole.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, manager_.get(), [reply, ex] {
    // An announced length can end the exchange before any body is collected; without one, take()
    // enforces the limit by counting.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > ex->request.maxBytes)
      refuse(reply, *ex,
             QStringLiteral("answer of %1 bytes refused (limit %2)")
                 .arg(length.toLongLong())
                 .arg(ex->request.maxBytes));
  });
  QObject::connect(reply, &QNetworkReply::readyRead, manager_.get(),
                   [this, reply, ex] { take(reply, *ex); });
  QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                   [this, reply] { finish(reply); });
  // The timer belongs to the reply and goes with it.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, reply, [reply, ex] {
    refuse(reply, *ex,
           QStringLiteral("no complete answer within %1 ms").arg(ex->request.deadline.count()));
  });
  // QTimer takes its interval as an int, so a deadline beyond INT_MAX milliseconds, about 24.8
  // days, is cut to that.
  deadline->start(int(std::min<qint64>(ex->request.deadline.count(), INT_MAX)));
}

void QtHttpTransport::take(QNetworkReply* reply, Exchange& exchange) {
  if (!exchange.refused.isEmpty()) return;
  // With a limit of 100 bytes and 80 held, 20 waiting bytes are still taken, while 21 end the
  // exchange.
  const qint64 room = exchange.request.maxBytes - exchange.body.size();
  if (reply->bytesAvailable() > room) {
    refuse(reply, exchange,
           QStringLiteral("answer larger than %1 bytes refused").arg(exchange.request.maxBytes));
    return;
  }
  exchange.body += reply->readAll();
}

void QtHttpTransport::refuse(QNetworkReply* reply, Exchange& exchange, const QString& why) {
  // The first reason stands; signals that follow cannot replace it.
  if (!exchange.refused.isEmpty()) return;
  exchange.refused = why;
  exchange.body.clear();
  // abort() emits finished() before it returns, so finish() may already have released the
  // exchange; nothing after this call may touch it. When finish() itself led here through take(),
  // the reply is already finished and is not aborted again.
  if (!reply->isFinished()) reply->abort();  // finishes the reply: finish() reports `why`
}

void QtHttpTransport::finish(QNetworkReply* reply) {
  auto it = pending_.find(reply);
  if (it == pending_.end()) return;
  // This copy keeps the exchange alive once its map entry is erased.
  const std::shared_ptr<Exchange> exchange = it->second;
  pending_.erase(it);
  // The reply is still emitting its signal, so it must not be deleted on the spot.
  reply->deleteLater();
  // Collects bytes still buffered at the end. This can itself exceed the limit, so the refusal is
  // tested only afterwards.
  if (exchange->refused.isEmpty() && reply->isOpen()) take(reply, *exchange);
  HttpResponse response;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const auto error = reply->error();
  if (!exchange->refused.isEmpty()) {
    response.error = exchange->refused;
  } else if (error == QNetworkReply::NoError || (status.isValid() && isHttpStatusError(error))) {
    response.ok = true;
    response.status = status.toInt();
    response.body = std::move(exchange->body);
  } else {
    response.error = describeFailure(reply, exchange->request);
  }
  // The exchange has already left pending_, so the callback can start another send() without
  // meeting this one.
  if (exchange->done) exchange->done(response);
}

}  // namespace engine
