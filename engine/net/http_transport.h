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

/// The largest answer taken for each kind of content, by default. A larger answer is refused as
/// it arrives (it is never held whole): outside input must not decide how much memory is used.
namespace answer_limits {
inline constexpr qint64 kJsonBytes = qint64(8) << 20;
inline constexpr qint64 kPictureBytes = qint64(32) << 20;
inline constexpr qint64 kArchiveBytes = qint64(1) << 30;
/// Time one request may take in all, however steadily its bytes trickle in.
inline constexpr Millis kDeadline{60000};
/// Time the update archive's whole download may take: 1 GiB at about 1 MB/s, with room to spare.
inline constexpr Millis kArchiveDeadline{30 * 60 * 1000};
}  // namespace answer_limits

/// One HTTP request as the application builds it.
struct HttpRequest {
  QString method = "POST";
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QByteArray contentType;  // e.g. "application/x-www-form-urlencoded"
  /// Fails the request when no byte moved for this long.
  Millis timeout{20000};
  /// Fails the request when its whole answer has not arrived this long after it was sent.
  Millis deadline = answer_limits::kDeadline;
  /// Fails the request as soon as its answer is known to be larger than this.
  qint64 maxBytes = answer_limits::kJsonBytes;
};

/// What came back. `ok` is false when no answer arrived (connection error, time-out, deadline,
/// answer too large, redirect loop, bad certificate); an HTTP error status still counts as an
/// answer with its status and body.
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
