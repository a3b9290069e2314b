#include "engine/net/downloader.h"

#include <QCryptographicHash>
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
  Job(const QString& path, FileOps& ops) : target(path), file(path, ops) {}
  QString target;
  DurableFileWriter file;
  QCryptographicHash hash{QCryptographicHash::Sha256};
  qint64 maxBytes = 0;
  ProgressFn onProgress;
  DoneFn onDone;
  qint64 written = 0;
  QString writeError;
  std::shared_ptr<CancelState> state;
  Handle deadline;  // the scheduler's timer that ends the transfer
};

QtDownloader::QtDownloader(Scheduler& scheduler, Millis stallLimit, qint64 maxBytes,
                           Millis deadline, FileOps& fileOps)
    : scheduler_(&scheduler),
      stallLimit_(stallLimit),
      maxBytes_(maxBytes),
      deadline_(deadline),
      fileOps_(fileOps),
      manager_(std::make_unique<QNetworkAccessManager>()) {}

QtDownloader::~QtDownloader() {
  auto jobs = std::move(jobs_);
  jobs_.clear();
  for (auto& [reply, job] : jobs) {
    job->state->onCancel = nullptr;
    job->deadline.cancel();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    delete reply;
    job->file.discard();
  }
}

Handle QtDownloader::download(const QUrl& url, const QString& target, ProgressFn onProgress,
                              DoneFn onDone) {
  auto job = std::make_shared<Job>(target, fileOps_);
  job->maxBytes = maxBytes_;
  job->onProgress = std::move(onProgress);
  job->onDone = std::move(onDone);
  job->state = std::make_shared<CancelState>();
  Handle handle(job->state);

  if (!isWebUrl(url)) {
    fail(job, "refused address (only http and https are downloaded): " +
                  url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return handle;
  }
  if (const FileError error = job->file.open(); !error.ok()) {
    fail(job, error.message);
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
  QObject::connect(reply, &QNetworkReply::metaDataChanged, manager_.get(), [this, reply] {
    auto it = jobs_.find(reply);
    if (it == jobs_.end()) return;
    Job& j = *it->second;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (j.writeError.isEmpty() && length.isValid() && length.toLongLong() > j.maxBytes) {
      j.writeError = QStringLiteral("archive of %1 bytes refused (limit %2)")
                         .arg(length.toLongLong())
                         .arg(j.maxBytes);
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, manager_.get(), [this, reply] {
    auto it = jobs_.find(reply);
    if (it == jobs_.end()) return;
    Job& j = *it->second;
    if (!writeAvailable(reply, j)) return;
    if (j.onProgress) j.onProgress(j.written, announcedSize(reply, j.written));
  });
  QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                   [this, reply] { finish(reply); });
  // The stall limit only fires when no byte moves: a trickle would hold the download forever.
  job->deadline = scheduler_->after(deadline_, [this, reply] {
    auto it = jobs_.find(reply);
    if (it == jobs_.end()) return;
    Job& j = *it->second;
    if (j.writeError.isEmpty())
      j.writeError = QStringLiteral("no complete download within %1 ms").arg(deadline_.count());
    reply->abort();  // finishes the reply: finish() reports the error
  });
  job->state->onCancel = [this, reply] { abort(reply); };
  return handle;
}

bool QtDownloader::writeAvailable(QNetworkReply* reply, Job& job) {
  if (!job.writeError.isEmpty() || !reply->isOpen()) return false;
  if (reply->bytesAvailable() > job.maxBytes - job.written) {
    job.writeError = QStringLiteral("archive larger than %1 bytes refused").arg(job.maxBytes);
    reply->abort();
    return false;
  }
  const QByteArray chunk = reply->readAll();
  if (const FileError error = job.file.write(chunk); !error.ok()) {
    // A full disk must not end as a "complete" archive: stop the transfer and report it.
    job.writeError = error.message;
    reply->abort();
    return false;
  }
  job.hash.addData(chunk);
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
  job->deadline.cancel();
  QObject::disconnect(reply, nullptr, nullptr, nullptr);
  reply->abort();
  reply->deleteLater();
  job->file.discard();
}

void QtDownloader::finish(QNetworkReply* reply) {
  auto it = jobs_.find(reply);
  if (it == jobs_.end()) return;
  auto job = it->second;
  jobs_.erase(it);
  job->state->onCancel = nullptr;
  job->deadline.cancel();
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
  // The new file replaces the old one in one step, synced first: the old archive stays until
  // the new one is complete on the disk.
  if (error.isEmpty()) {
    if (const FileError done = job->file.commit(); !done.ok()) error = done.message;
  }
  if (!error.isEmpty()) job->file.discard();
  if (job->state->cancelled) return;

  DownloadResult result;
  result.ok = error.isEmpty();
  result.path = job->target;
  result.bytes = job->written;
  result.error = error;
  if (result.ok) result.sha256 = QString::fromLatin1(job->hash.result().toHex());
  if (job->onDone) job->onDone(result);
}

}  // namespace engine
