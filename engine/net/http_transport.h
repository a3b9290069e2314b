#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "engine/core/scheduler.h"

namespace engine {

/// One HTTP request as the application builds it.
struct HttpRequest {
  QString method = "POST";
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QByteArray contentType;  // e.g. "application/x-www-form-urlencoded"
  Millis timeout{20000};
};

/// What came back. `ok` is false when no answer arrived (connection error, time-out); an HTTP
/// error status still counts as an answer with its status and body.
struct HttpResponse {
  bool ok = false;
  int status = 0;
  QByteArray body;
  QString error;  // why no answer arrived
};

/// The seam between the service client and the network: Qt Network in production, a scripted fake
/// in unit tests. Completions run on the UI thread.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual void send(const HttpRequest& request, std::function<void(const HttpResponse&)> done) = 0;
};

}  // namespace engine
