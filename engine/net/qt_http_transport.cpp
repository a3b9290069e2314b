#include "engine/net/qt_http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace engine {

namespace {

// Qt reports an HTTP error status as a "content" (4xx) or "server" (5xx) error; the server did
// answer, so these are answers, not failures.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
  const int code = int(error);
  return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Qt's error texts may quote the whole request address, query included; the query can carry
// credentials, so it never leaves the transport.
QString describeFailure(QNetworkReply* reply, const HttpRequest& request) {
  const auto error = reply->error();
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    return QStringLiteral("timed out after %1 ms").arg(request.timeout.count());
  QString text = reply->errorString();
  const QUrl bare = request.url.adjusted(QUrl::RemoveQuery);
  text.replace(request.url.toString(), bare.toString());
  text.replace(QString::fromLatin1(request.url.toEncoded()), bare.toString());
  if (request.url.hasQuery()) text.replace(request.url.query(QUrl::FullyEncoded), "…");
  return text;
}

}  // namespace

QtHttpTransport::QtHttpTransport() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttpTransport::~QtHttpTransport() {
  for (QNetworkReply* reply : pending_) {
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    delete reply;
  }
  pending_.clear();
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
  req.setTransferTimeout(int(request.timeout.count()));

  QNetworkReply* reply = nullptr;
  if (request.method == QLatin1String("POST"))
    reply = manager_->post(req, request.body);
  else if (request.method == QLatin1String("GET"))
    reply = manager_->get(req);
  else
    reply = manager_->sendCustomRequest(req, request.method.toLatin1(), request.body);
  pending_.insert(reply);
  QObject::connect(
      reply, &QNetworkReply::finished, manager_.get(),
      [this, reply, request, done = std::move(done)] { finish(reply, request, done); });
}

void QtHttpTransport::finish(QNetworkReply* reply, const HttpRequest& request,
                             const std::function<void(const HttpResponse&)>& done) {
  pending_.erase(reply);
  reply->deleteLater();
  HttpResponse response;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const auto error = reply->error();
  if (error == QNetworkReply::NoError || (status.isValid() && isHttpStatusError(error))) {
    response.ok = true;
    response.status = status.toInt();
    response.body = reply->readAll();
  } else {
    response.error = describeFailure(reply, request);
  }
  if (done) done(response);
}

}  // namespace engine
