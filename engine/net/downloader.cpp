#include "engine/net/downloader.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace engine {

bool Downloader::isWebUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

// The size the server announced for an uncompressed body; -1 when it announced none (or one that
// cannot be compared with the bytes written).
qint64 announcedSize(QNetworkReply* reply, qint64 written) {
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (!length.isValid() || reply->hasRawHeader("Content-Encoding")) return -1;
  const qint64 total = length.toLongLong();
  return total > 0 && total >= written ? total : -1;
}

}  // namespace

struct QtDownloader::Job {
  QString target;
  QFile part;
  ProgressFn onProgress;
  DoneFn onDone;
  qint64 written = 0;
  QString writeError;
  std::shared_ptr<CancelState> state;
};

QtDownloader::QtDownloader(Scheduler& scheduler, Millis stallLimit)
    : scheduler_(&scheduler),
      stallLimit_(stallLimit),
      manager_(std::make_unique<QNetworkAccessManager>()) {}

QtDownloader::~QtDownloader() {
  auto jobs = std::move(jobs_);
  jobs_.clear();
  for (auto& [reply, job] : jobs) {
    job->state->onCancel = nullptr;
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    delete reply;
    job->part.remove();
  }
}

Handle QtDownloader::download(const QUrl& url, const QString& target, ProgressFn onProgress,
                              DoneFn onDone) {
  auto job = std::make_shared<Job>();
  job->target = target;
  job->onProgress = std::move(onProgress);
  job->onDone = std::move(onDone);
  job->state = std::make_shared<CancelState>();
  Handle handle(job->state);

  if (!isWebUrl(url)) {
    fail(job, "refused address (only http and https are downloaded): " +
                  url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return handle;
  }
  job->part.setFileName(target + QStringLiteral(".part"));
  if (!job->part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    fail(job, "cannot write " + job->part.fileName() + ": " + job->part.errorString());
    return handle;
  }

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(int(stallLimit_.count()));
  QNetworkReply* reply = manager_->get(request);
  jobs_[reply] = job;

  // Progress is counted from the bytes written, as they arrive: Qt's own progress signal is
  // throttled and can stay silent for a whole small download.
  QObject::connect(reply, &QNetworkReply::readyRead, manager_.get(), [this, reply] {
    auto it = jobs_.find(reply);
    if (it == jobs_.end()) return;
    Job& j = *it->second;
    if (!writeAvailable(reply, j)) return;
    if (j.onProgress) j.onProgress(j.written, announcedSize(reply, j.written));
  });
  QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                   [this, reply] { finish(reply); });
  job->state->onCancel = [this, reply] { abort(reply); };
  return handle;
}

bool QtDownloader::writeAvailable(QNetworkReply* reply, Job& job) {
  const QByteArray chunk = reply->readAll();
  if (!job.writeError.isEmpty()) return false;
  if (job.part.write(chunk) != chunk.size()) {
    // A full disk must not end as a "complete" archive: stop the transfer and report it.
    job.writeError = "cannot write " + job.part.fileName() + ": " + job.part.errorString();
    reply->abort();
    return false;
  }
  job.written += chunk.size();
  return true;
}

void QtDownloader::fail(const std::shared_ptr<Job>& job, const QString& error) {
  // Reported on a later turn so the caller never sees its callback inside download().
  scheduler_->post([job, error] {
    if (job->state->cancelled) return;
    DownloadResult result;
    result.path = job->target;
    result.error = error;
    if (job->onDone) job->onDone(result);
  });
}

void QtDownloader::abort(QNetworkReply* reply) {
  auto it = jobs_.find(reply);
  if (it == jobs_.end()) return;
  auto job = it->second;
  jobs_.erase(it);
  QObject::disconnect(reply, nullptr, nullptr, nullptr);
  reply->abort();
  reply->deleteLater();
  job->part.remove();
}

void QtDownloader::finish(QNetworkReply* reply) {
  auto it = jobs_.find(reply);
  if (it == jobs_.end()) return;
  auto job = it->second;
  jobs_.erase(it);
  job->state->onCancel = nullptr;
  reply->deleteLater();

  // Bytes still buffered when the transfer ended.
  if (reply->bytesAvailable() > 0) writeAvailable(reply, *job);

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QString error = job->writeError;
  if (error.isEmpty() && reply->error() != QNetworkReply::NoError) {
    const auto code = reply->error();
    error = code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError
                ? QStringLiteral("no data for %1 ms").arg(stallLimit_.count())
                : reply->errorString();
  }
  if (error.isEmpty() && (status < 200 || status > 299))
    error = QStringLiteral("HTTP status %1").arg(status);
  if (error.isEmpty() && !job->part.flush()) error = "cannot write: " + job->part.errorString();
  job->part.close();

  if (error.isEmpty()) {
    if (QFile::exists(job->target) && !QFile::remove(job->target))
      error = "cannot replace " + job->target;
    else if (!job->part.rename(job->target))
      error = "cannot rename to " + job->target + ": " + job->part.errorString();
  }
  if (!error.isEmpty()) job->part.remove();
  if (job->state->cancelled) return;

  DownloadResult result;
  result.ok = error.isEmpty();
  result.path = job->target;
  result.bytes = job->written;
  result.error = error;
  if (job->onDone) job->onDone(result);
}

}  // namespace engine
