#include "engine/ui/image_loader.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "engine/testing/fake_http_transport.h"
#include "engine/testing/manual_scheduler.h"
#include "support/qt_app.h"

using engine::ImageLoader;
using engine::ImageResult;
using testing_support::pngBytes;

namespace {

/// A loader over a fetch the test answers by hand, with its disk cache in a temporary folder.
struct LoaderFixture : testing_support::WithQtApp {
  struct Pending {
    QUrl url;
    ImageLoader::FetchDone done;
  };
  engine::ManualScheduler scheduler;
  QTemporaryDir dir;
  std::deque<Pending> fetches;
  int fetchCount = 0;
  std::unique_ptr<ImageLoader> loader;

  explicit LoaderFixture(qint64 memoryBudget = 64 << 20, bool disk = true) {
    loader = makeLoader(memoryBudget, disk);
  }

  std::unique_ptr<ImageLoader> makeLoader(qint64 memoryBudget = 64 << 20, bool disk = true) {
    ImageLoader::Options options;
    options.memoryBudgetBytes = memoryBudget;
    if (disk) options.diskDir = dir.path() + "/images";
    return std::make_unique<ImageLoader>(
        scheduler,
        [this](const QUrl& url, ImageLoader::FetchDone done) {
          ++fetchCount;
          fetches.push_back({url, std::move(done)});
        },
        options);
  }

  /// Runs UI-thread work, waiting for workers, until `done` holds or nothing more arrives.
  template <class Pred>
  bool pumpUntil(Pred done) {
    for (int i = 0; i < 50 && !done(); ++i) {
      scheduler.runPending();
      if (done()) break;
      scheduler.waitForPosted(std::chrono::seconds(5));
    }
    return done();
  }

  void answerNext(const QByteArray& bytes) {
    ASSERT_FALSE(fetches.empty());
    auto p = std::move(fetches.front());
    fetches.pop_front();
    p.done({true, bytes, {}});
  }
  void failNext(const QString& error) {
    ASSERT_FALSE(fetches.empty());
    auto p = std::move(fetches.front());
    fetches.pop_front();
    p.done({false, {}, error});
  }
};

}  // namespace

// Catches a second fetch for a URL already on its way, results not handed to every caller, a
// callback run inside load(), and a repeat load that fetches again instead of using memory.
TEST(ImageLoader, OverlappingLoadsShareOneFetchAndMemoryServesTheNext) {
  LoaderFixture f;
  std::vector<ImageResult> results;
  auto keep = [&](const ImageResult& r) { results.push_back(r); };
  f.loader->load("http://host/a.png", keep);
  f.loader->load("http://host/a.png", keep);
  EXPECT_TRUE(results.empty());
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  EXPECT_EQ(f.fetchCount, 1);
  EXPECT_EQ(f.fetches.front().url, QUrl("http://host/a.png"));
  f.answerNext(pngBytes(Qt::red));
  ASSERT_TRUE(f.pumpUntil([&] { return results.size() == 2; }));
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.image.pixelColor(1, 1), QColor(Qt::red));
  }
  ASSERT_TRUE(f.loader->cached("http://host/a.png"));

  f.loader->load("http://host/a.png", keep);
  EXPECT_EQ(results.size(), 2u);  // not inside the call
  f.scheduler.runPending();
  EXPECT_EQ(results.size(), 3u);
  EXPECT_EQ(f.fetchCount, 1);
}

// Catches failures that are cached (a passing network blip would leave the error picture for
// good), bytes that are not a picture reported as success, and bad bytes written to disk.
TEST(ImageLoader, FailuresReachEveryCallerAndAreNotCached) {
  LoaderFixture f;
  std::vector<ImageResult> results;
  auto keep = [&](const ImageResult& r) { results.push_back(r); };
  f.loader->load("http://host/b.png", keep);
  f.loader->load("http://host/b.png", keep);
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  f.failNext("connection refused");
  ASSERT_TRUE(f.pumpUntil([&] { return results.size() == 2; }));
  for (const auto& r : results) {
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "connection refused");
  }

  f.loader->load("http://host/b.png", keep);
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  EXPECT_EQ(f.fetchCount, 2);
  f.answerNext("<html>not found</html>");
  ASSERT_TRUE(f.pumpUntil([&] { return results.size() == 3; }));
  EXPECT_FALSE(results.back().ok());
  EXPECT_FALSE(f.loader->cached("http://host/b.png"));
  EXPECT_FALSE(
      QFile::exists(f.dir.path() + "/images/" + ImageLoader::diskFileName("http://host/b.png")));
}

// Catches a disk cache that is never read (every start fetches all avatars again) and a corrupt
// cache file that sticks as an error instead of being fetched anew.
TEST(ImageLoader, DiskCacheServesAFreshLoaderAndHealsCorruptFiles) {
  LoaderFixture f;
  bool loaded = false;
  f.loader->load("http://host/c.png", [&](const ImageResult& r) { loaded = r.ok(); });
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  f.answerNext(pngBytes(Qt::blue));
  ASSERT_TRUE(f.pumpUntil([&] { return loaded; }));

  f.loader = f.makeLoader();  // empty memory, same disk
  ImageResult second;
  f.loader->load("http://host/c.png", [&](const ImageResult& r) { second = r; });
  ASSERT_TRUE(f.pumpUntil([&] { return second.ok(); }));
  EXPECT_EQ(second.image.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(f.fetchCount, 1);

  QFile file(f.dir.path() + "/images/" + ImageLoader::diskFileName("http://host/c.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("garbage");
  file.close();
  f.loader = f.makeLoader();
  ImageResult third;
  f.loader->load("http://host/c.png", [&](const ImageResult& r) { third = r; });
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  EXPECT_EQ(f.fetchCount, 2);
  f.answerNext(pngBytes(Qt::green));
  ASSERT_TRUE(f.pumpUntil([&] { return third.ok(); }));
  EXPECT_EQ(third.image.pixelColor(0, 0), QColor(Qt::green));
}

// Catches an unbounded memory cache and an eviction order that is not least recently used.
TEST(ImageLoader, MemoryCacheEvictsTheLeastRecentlyUsed) {
  const qint64 one = 16 * 16 * 4;
  LoaderFixture f(2 * one, /*disk=*/false);
  auto loadNow = [&](const QString& url, QColor c) {
    bool done = false;
    f.loader->load(url, [&](const ImageResult&) { done = true; });
    ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
    f.answerNext(pngBytes(c, QSize(16, 16)));
    ASSERT_TRUE(f.pumpUntil([&] { return done; }));
  };
  loadNow("http://h/1", Qt::red);
  loadNow("http://h/2", Qt::green);
  EXPECT_TRUE(f.loader->cached("http://h/1"));  // 1 is now the most recent
  loadNow("http://h/3", Qt::blue);
  EXPECT_TRUE(f.loader->cached("http://h/1"));
  EXPECT_FALSE(f.loader->cached("http://h/2"));
  EXPECT_TRUE(f.loader->cached("http://h/3"));
  EXPECT_LE(f.loader->memoryBytes(), 2 * one);
}

// Catches a callback that runs for a view that already went away, and a loader that cannot be
// destroyed while work is in flight.
TEST(ImageLoader, CancelledCallersAndDestroyedLoadersGetNothing) {
  LoaderFixture f;
  int calls = 0;
  engine::Handle h = f.loader->load("http://host/d.png", [&](const ImageResult&) { ++calls; });
  f.loader->load("http://host/d.png", [&](const ImageResult&) { ++calls; });
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  h.cancel();
  f.answerNext(pngBytes(Qt::red));
  ASSERT_TRUE(f.pumpUntil([&] { return calls == 1; }));

  f.loader->load("http://host/e.png", [&](const ImageResult&) { ++calls; });
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  auto pending = std::move(f.fetches.front());
  f.loader.reset();
  pending.done({true, pngBytes(Qt::red), {}});
  f.scheduler.runPending();
  EXPECT_EQ(calls, 1);
}

// Catches an empty address that hangs as a spinner instead of failing.
TEST(ImageLoader, EmptyAddressFails) {
  LoaderFixture f;
  ImageResult result{QImage(1, 1, QImage::Format_ARGB32), {}};
  f.loader->load("  ", [&](const ImageResult& r) { result = r; });
  f.scheduler.runPending();
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(f.fetchCount, 0);
}

// Catches a fetch that reads local files or other schemes from an address the network supplied,
// and HTTP error pages taken for pictures.
TEST(ImageLoader, TransportFetchOnlySpeaksHttp) {
  testing_support::ensureQtApp();
  engine::ManualScheduler scheduler;
  auto transport = std::make_shared<engine::FakeHttpTransport>(scheduler);
  transport->enqueue("/ok.png", engine::FakeHttpTransport::answer("bytes"));
  transport->enqueue("/missing.png", engine::FakeHttpTransport::answer("nope", 404));
  const ImageLoader::Fetch fetch = ImageLoader::transportFetch(transport);

  struct Case {
    const char* url;
    bool ok;
    bool sent;
  };
  const Case cases[] = {{"http://h/ok.png", true, true},
                        {"https://h/missing.png", false, true},
                        {"file:///etc/passwd", false, false},
                        {"ftp://h/x.png", false, false},
                        {"http:///nohost.png", false, false}};
  for (const Case& c : cases) {
    const std::size_t before = transport->requests().size();
    std::optional<ImageLoader::FetchResult> result;
    fetch(QUrl(c.url), [&](ImageLoader::FetchResult r) { result = std::move(r); });
    scheduler.runPending();
    ASSERT_TRUE(result) << c.url;
    EXPECT_EQ(result->ok, c.ok) << c.url;
    EXPECT_EQ(transport->requests().size() - before, c.sent ? 1u : 0u) << c.url;
    if (c.sent) {
      EXPECT_EQ(transport->requests().back().method, "GET");
    }
  }
}

// Catches a trim that removes the newest files or leaves the folder over budget.
TEST(ImageLoader, TrimDiskDropsTheOldestFiles) {
  testing_support::ensureQtApp();
  QTemporaryDir dir;
  const QDateTime base = QDateTime::currentDateTime().addDays(-1);
  for (int i = 0; i < 4; ++i) {
    QFile f(dir.path() + QString("/f%1").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
    f.flush();
    f.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime);
    f.close();
  }
  EXPECT_EQ(ImageLoader::trimDisk(dir.path(), 250), 200);
  EXPECT_FALSE(QFile::exists(dir.path() + "/f0"));
  EXPECT_FALSE(QFile::exists(dir.path() + "/f1"));
  EXPECT_TRUE(QFile::exists(dir.path() + "/f2"));
  EXPECT_TRUE(QFile::exists(dir.path() + "/f3"));
}
