/*
 * Turns picture URLs into decoded images by trying memory, then disk, then the fetch function.
 * load records a waiter per request and starts work for the first one; workers read, decode and
 * store, then post to the UI thread, where finish fills the memory cache and answers the waiters.
 * The cache and the waiter map are touched on the UI thread alone, so they need no lock. Posted
 * work holds weak references and does nothing once the loader is gone.
 */
#include "engine/ui/image_loader.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <unordered_map>
#include <vector>

#include "engine/core/pool_task.h"
#include "engine/net/http_transport.h"

namespace engine {

struct ImageLoader::Impl : std::enable_shared_from_this<Impl> {
  Impl(Scheduler& s, Fetch f, Options o)
      : scheduler(&s), fetch(std::move(f)), options(std::move(o)) {
    memory.setMaxCost(qsizetype(options.memoryBudgetBytes));
  }

  struct Waiter {
    std::shared_ptr<CancelState> state;
    Callback done;
  };

  Scheduler* scheduler;
  Fetch fetch;
  Options options;
  std::unique_ptr<QThreadPool> pool = std::make_unique<QThreadPool>();

  // UI thread only.
  QCache<QString, QImage> memory;  // least recently used goes first; cost in bytes
  // An entry lives from the first load of a URL until finish removes it; loads made in between
  // join its list.
  std::unordered_map<QString, std::vector<Waiter>> inflight;

  QString diskPath(const QString& url) const {
    return options.diskDir + QLatin1Char('/') + diskFileName(url);
  }

  /// Runs `fn` on the UI thread, unless the loader is gone by then. Any thread.
  void postBack(std::function<void(Impl&)> fn) {
    scheduler->postFromAnyThread([weak = weak_from_this(), fn = std::move(fn)] {
      if (auto self = weak.lock()) fn(*self);
    });
  }

  /// Runs `task` on the loader's threads; nothing once the loader is gone (its pool with it).
  void runOnPool(std::function<void()> task) {
    if (pool) startOnPool(*pool, std::move(task));
  }

  void remember(const QString& url, const QImage& image) {
    // A picture larger than the whole budget is not kept (QCache refuses and deletes it).
    memory.insert(url, new QImage(image), qsizetype(image.sizeInBytes()));
  }

  void start(const QString& url) {
    if (options.diskDir.isEmpty()) {
      // Through the scheduler, so a fetch that answers at once still answers after load().
      scheduler->post([weak = weak_from_this(), url] {
        if (auto self = weak.lock()) self->fetchNow(url);
      });
      return;
    }
    // Capturing the raw pointer relies on the loader's destructor waiting for its workers.
    runOnPool([this, url, path = diskPath(url)] {
      // Worker thread: only the file and the decoder are touched here.
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) {
        QImage image = decode(file.readAll());
        // Closed first because some platforms refuse to delete an open file.
        file.close();
        if (!image.isNull()) {
          postBack([url, image](Impl& self) { self.finish(url, {image, {}}); });
          return;
        }
        QFile::remove(path);  // unreadable: fetch it again
      }
      postBack([url](Impl& self) { self.fetchNow(url); });
    });
  }

  void fetchNow(const QString& url) {
    // The fetch may answer after the loader is destroyed, so the callback must not keep it alive
    // or assume it exists.
    fetch(QUrl(url), [weak = weak_from_this(), url](FetchResult result) {
      auto self = weak.lock();
      if (!self) return;
      if (!result.ok) {
        self->finish(url, {QImage(),
                           result.error.isEmpty() ? QStringLiteral("fetch failed") : result.error});
        return;
      }
      self->decodeFetched(url, std::move(result.bytes));
    });
  }

  void decodeFetched(const QString& url, QByteArray data) {
    const QString path = options.diskDir.isEmpty() ? QString() : diskPath(url);
    runOnPool([this, url, path, data = std::move(data)] {
      // Worker thread.
      QImage image = decode(data);
      if (image.isNull()) {
        postBack([url](Impl& self) { self.finish(url, {QImage(), "not a picture"}); });
        return;
      }
      if (!path.isEmpty()) {
        // QSaveFile writes to a temporary file and renames it on commit, so an interrupted write
        // leaves no partial picture under the final name.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
          file.write(data);
          file.commit();  // a failed write only costs a fetch next time
        }
      }
      postBack([url, image](Impl& self) { self.finish(url, {image, {}}); });
    });
  }

  void finish(const QString& url, const ImageResult& result) {
    if (result.ok()) remember(url, result.image);
    // The entry leaves the map before the callbacks run. A callback that loads the same URL again
    // then finds the cached image or, after a failure, starts a new attempt, and cannot disturb
    // the list being walked.
    auto node = inflight.extract(url);
    if (node.empty()) return;
    for (const Waiter& w : node.mapped())
      if (!w.state->cancelled.load() && w.done) w.done(result);
  }
};

ImageLoader::ImageLoader(Scheduler& scheduler, Fetch fetch, Options options)
    : impl_(std::make_shared<Impl>(scheduler, std::move(fetch), std::move(options))) {
  impl_->pool->setMaxThreadCount(2);
  if (!impl_->options.diskDir.isEmpty()) {
    QDir().mkpath(impl_->options.diskDir);
    // Folder and budget are copied, so trimming does not touch the loader's state from a worker.
    startOnPool(*impl_->pool, [dir = impl_->options.diskDir,
                               budget = impl_->options.diskBudgetBytes] { trimDisk(dir, budget); });
  }
}

ImageLoader::~ImageLoader() {
  // Drops tasks that have not started, leaving just the running ones to wait for.
  impl_->pool->clear();
  destroyPool(impl_->pool);
}

Handle ImageLoader::load(const QString& url, Callback done) {
  auto state = std::make_shared<CancelState>();
  Handle handle(state);
  // Gives the early answers the same timing as a real load: the callback runs on a later turn, and
  // cancelling before then still stops it.
  auto deliverLater = [this, state, done](ImageResult result) {
    impl_->scheduler->post([state, done, result = std::move(result)] {
      if (!state->cancelled.load() && done) done(result);
    });
  };
  if (url.trimmed().isEmpty()) {
    deliverLater({QImage(), "no address"});
    return handle;
  }
  if (auto image = cached(url)) {
    deliverLater({*image, {}});
    return handle;
  }
  auto& waiters = impl_->inflight[url];
  waiters.push_back({state, std::move(done)});
  // Just the first waiter starts the work. Cancelling a handle does not remove its waiter, so the
  // load still completes and fills the cache.
  if (waiters.size() == 1) impl_->start(url);
  return handle;
}

std::optional<QImage> ImageLoader::cached(const QString& url) {
  // The copy shares its pixels with the cached image and stays valid if the cache evicts that
  // entry.
  if (const QImage* image = impl_->memory.object(url)) return *image;
  return std::nullopt;
}

std::size_t ImageLoader::inFlight() const {
  return impl_->inflight.size();
}

qint64 ImageLoader::memoryBytes() const {
  return qint64(impl_->memory.totalCost());
}

QString ImageLoader::defaultDiskDir() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/images";
}

// The hash gives a fixed 64 hex digits, so a URL's length, slashes or query characters cannot
// break the file name.
QString ImageLoader::diskFileName(const QString& url) {
  return QString::fromLatin1(
      QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

qint64 ImageLoader::trimDisk(const QString& dir, qint64 budget) {
  // Newest first, so the files past the budget are the oldest.
  const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Time);
  qint64 total = 0;
  qint64 removed = 0;
  for (const QFileInfo& f : files) {
    total += f.size();
    // The total keeps counting deleted files, so everything after the first overrun goes. With a
    // budget of 100 and sizes 60, 50 and 30 from newest to oldest, the totals are 60, 110 and 140;
    // the last two are deleted and 80 is returned. A file that cannot be deleted is not counted as
    // removed.
    if (total > budget && QFile::remove(f.absoluteFilePath())) removed += f.size();
  }
  return removed;
}

ImageLoader::Fetch ImageLoader::transportFetch(std::shared_ptr<HttpTransport> transport,
                                               qint64 maxBytes, Millis deadline) {
  return [transport, maxBytes, deadline](const QUrl& url, FetchDone done) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty()) {
      done({false, {}, QStringLiteral("unsupported address")});
      return;
    }
    HttpRequest request;
    request.method = QStringLiteral("GET");
    request.url = url;
    request.maxBytes = maxBytes;
    request.deadline = deadline;
    transport->send(request, [done](const HttpResponse& response) {
      // A request can succeed as an exchange and still carry an error status, so both are checked:
      // a 404 answer becomes the error "HTTP 404".
      if (!response.ok) {
        done({false, {}, response.error});
      } else if (response.status < 200 || response.status > 299) {
        done({false, {}, QStringLiteral("HTTP %1").arg(response.status)});
      } else {
        done({true, response.body, {}});
      }
    });
  };
}

QImage ImageLoader::decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Applies the orientation stored in the picture's metadata, so views need not rotate it.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return image;
  // Qt's raster painter blends premultiplied pixels directly; converting here keeps that cost on
  // the calling worker instead of each paint.
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace engine
