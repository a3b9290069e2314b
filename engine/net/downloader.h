#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "engine/core/scheduler.h"
#include "engine/net/http_transport.h"
#include "engine/platform/durable_file.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace engine {

/// How a download ended. On success the file is complete at `path`; on failure nothing is left
/// at `path` that was not there before.
struct DownloadResult {
  bool ok = false;
  QString path;
  qint64 bytes = 0;
  QString error;   // why it failed
  QString sha256;  // of the complete file, lower-case hex (set on success)
};

/// A plain HTTP file download with progress: no service headers, no base address. Callbacks run
/// on the UI thread and never inside `download` itself.
class Downloader {
 public:
  /// `total` is -1 when the server announced no size.
  using ProgressFn = std::function<void(qint64 received, qint64 total)>;
  using DoneFn = std::function<void(const DownloadResult&)>;

  virtual ~Downloader() = default;
  /// Fetches `url` into the file `target`. Cancelling the handle aborts it: `onDone` is not called
  /// and the partial file is removed.
  virtual Handle download(const QUrl& url, const QString& target, ProgressFn onProgress,
                          DoneFn onDone) = 0;

  /// True for the only schemes a download may use: http and https.
  static bool isWebUrl(const QUrl& url);
};

/// Downloader on Qt Network. Bytes go to a hidden temporary file beside `target` as they arrive
/// (DurableFileWriter); only a complete answer with a 2xx status is synced and renamed over
/// `target`, so a failed or aborted download never leaves a truncated file under the real name
/// and the previous file stays until the new one is in place. Redirects are followed only where
/// they are no less safe (never from https to http, never to another scheme). A transfer that
/// moves no byte for `stallLimit` fails, and so does one not complete `deadline` after it started
/// (however steadily its bytes trickle in; timed by the scheduler), an answer larger than
/// `maxBytes` (announced or received) and a write error (a full disk). Progress is reported as
/// bytes are written (Qt's own progress signal is throttled), with the announced size, or -1 when
/// there is none or the body arrives compressed.
class QtDownloader : public Downloader {
 public:
  explicit QtDownloader(Scheduler& scheduler, Millis stallLimit = Millis(60000),
                        qint64 maxBytes = answer_limits::kArchiveBytes,
                        Millis deadline = answer_limits::kArchiveDeadline,
                        FileOps& fileOps = systemFileOps());
  /// Aborts downloads still running and removes their partial files; their callbacks never run.
  ~QtDownloader() override;
  QtDownloader(const QtDownloader&) = delete;
  QtDownloader& operator=(const QtDownloader&) = delete;

  Handle download(const QUrl& url, const QString& target, ProgressFn onProgress,
                  DoneFn onDone) override;

  /// Downloads started and not yet ended.
  std::size_t running() const { return jobs_.size(); }

 private:
  struct Job;
  void finish(QNetworkReply* reply);
  /// Appends what the reply holds to the job's file; false when writing failed (it aborts).
  static bool writeAvailable(QNetworkReply* reply, Job& job);
  void fail(const std::shared_ptr<Job>& job, const QString& error);
  void abort(QNetworkReply* reply);

  Scheduler* scheduler_;
  Millis stallLimit_;
  qint64 maxBytes_;
  Millis deadline_;
  FileOps& fileOps_;
  std::unique_ptr<QNetworkAccessManager> manager_;
  std::map<QNetworkReply*, std::shared_ptr<Job>> jobs_;
};

}  // namespace engine
