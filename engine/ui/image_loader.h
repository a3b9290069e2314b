#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/net/http_transport.h"

namespace engine {

/// Outcome of one image load: the decoded picture, or why there is none.
struct ImageResult {
  QImage image;
  QString error;
  bool ok() const { return !image.isNull(); }
};

/// Loads pictures by URL for views: a bounded least-recently-used memory cache of decoded images,
/// a disk cache of the fetched bytes keyed by URL, and a fetch seam (HTTP in production, scripted
/// in tests). Reading the disk and decoding run on worker threads; every result is handed back to
/// the UI thread through the scheduler. Loads of one URL that overlap share one fetch and one
/// decode. A failure is never cached, so the next load tries again.
///
/// Public methods are UI-thread only. Destroying the loader waits for its workers; completions
/// not yet delivered are dropped.
class ImageLoader {
 public:
  /// What a fetch produced: the bytes, or an error text.
  struct FetchResult {
    bool ok = false;
    QByteArray bytes;
    QString error;
  };
  using FetchDone = std::function<void(FetchResult)>;
  /// Gets the bytes at `url` and calls `done` exactly once, on the UI thread, never inside the
  /// call.
  using Fetch = std::function<void(const QUrl& url, FetchDone done)>;
  using Callback = std::function<void(const ImageResult&)>;

  struct Options {
    /// Bytes of decoded images kept in memory.
    qint64 memoryBudgetBytes = 128LL << 20;
    /// Folder of the disk cache; empty means no disk cache.
    QString diskDir;
    /// The disk cache is trimmed to this size (oldest files first) when the loader starts.
    qint64 diskBudgetBytes = 256LL << 20;
  };

  ImageLoader(Scheduler& scheduler, Fetch fetch, Options options);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  /// Loads the picture at `url`; `done` runs later on the UI thread (never inside this call)
  /// unless the returned handle was cancelled first.
  Handle load(const QString& url, Callback done);
  /// The decoded picture when it is in the memory cache (it becomes the most recently used).
  std::optional<QImage> cached(const QString& url);
  /// URLs being loaded right now.
  std::size_t inFlight() const;
  /// Bytes of decoded pictures held in memory.
  qint64 memoryBytes() const;

  /// The disk cache folder under the platform's cache location.
  static QString defaultDiskDir();
  /// File name of `url` in the disk cache.
  static QString diskFileName(const QString& url);
  /// Deletes the least recently modified files of `dir` until its files total at most `budget`
  /// bytes; returns the bytes removed. Safe on any thread.
  static qint64 trimDisk(const QString& dir, qint64 budget);
  /// A fetch that GETs http and https addresses through `transport` (kept alive by the fetch).
  /// Any other scheme fails without a request: picture addresses come from the network and must
  /// not read local files. A picture larger than `maxBytes`, or not complete by `deadline`, fails.
  static Fetch transportFetch(std::shared_ptr<HttpTransport> transport,
                              qint64 maxBytes = answer_limits::kPictureBytes,
                              Millis deadline = answer_limits::kDeadline);
  /// Decodes picture bytes into the format views paint fastest; a null image when they are not
  /// a picture. Safe on any thread.
  static QImage decode(const QByteArray& bytes);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
