// The plain file downloader against tiny HTTP servers on loopback that answer in ways the
// stand-in does not: without a size, with an error status, or cut off mid-body. Waits are for real
// network I/O, bounded; nothing asserts timing.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "engine/net/downloader.h"
#include "engine/testing/manual_scheduler.h"
#include "support/qt_app.h"

namespace {

/// Answers every connection with one canned response, then closes it. With `held` set, the
/// bytes from `held` on wait until `release()`, so a test can watch a download mid-way.
class CannedServer {
 public:
  explicit CannedServer(QByteArray response, qsizetype held = -1)
      : response_(std::move(response)), held_(held) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n")) return;
          if (held_ < 0) {
            socket->write(response_);
            socket->disconnectFromHost();
            return;
          }
          socket->write(response_.left(held_));
          waiting_ = socket;
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  /// Sends the held bytes and closes.
  void release() {
    if (!waiting_) return;
    waiting_->write(response_.mid(held_));
    waiting_->disconnectFromHost();
  }
  QUrl url(const QString& path = "/zelvora_vantorq.zip") const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
  }

 private:
  QTcpServer server_;
  QByteArray response_;
  qsizetype held_;
  QByteArray request_;
  QPointer<QTcpSocket> waiting_;
};

class DownloaderTest : public ::testing::Test, public testing_support::WithQtApp {
 protected:
  struct Run {
    std::vector<std::pair<qint64, qint64>> progress;
    std::optional<engine::DownloadResult> result;
  };
  Run download(const QUrl& url) { return download(downloader, url); }
  Run download(engine::Downloader& with, const QUrl& url) {
    Run run;
    with.download(
        url, target(),
        [&run](qint64 received, qint64 total) { run.progress.emplace_back(received, total); },
        [&run](const engine::DownloadResult& r) { run.result = r; });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          scheduler.runPending();
          return run.result.has_value();
        },
        15000));
    return run;
  }
  QString target() const { return dir.path() + "/zelvora_vantorq.zip"; }
  QStringList folderEntries() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QByteArray readTarget() const {
    QFile f(target());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  engine::ManualScheduler scheduler;
  engine::QtDownloader downloader{scheduler};
  QTemporaryDir dir;
};

}  // namespace

// Catches an answer without a size reported with a bogus total (it must be -1 while it runs) or
// not saved whole.
TEST_F(DownloaderTest, NoAnnouncedSizeReportsMinusOne) {
  // Chunked transfer: the usual way a server streams what it cannot size beforehand.
  const QByteArray head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nTransfer-Encoding: chunked\r\n"
      "Connection: close\r\n\r\n";
  const QByteArray first = "3e8\r\n" + QByteArray(1000, 'z') + "\r\n";
  const QByteArray payload(70000, 'z');
  const QByteArray rest =
      QByteArray::number(69000, 16) + "\r\n" + QByteArray(69000, 'z') + "\r\n0\r\n\r\n";
  CannedServer server(head + first + rest, head.size() + first.size());
  std::vector<std::pair<qint64, qint64>> progress;
  std::optional<engine::DownloadResult> result;
  downloader.download(
      server.url(), target(),
      [&](qint64 received, qint64 total) { progress.emplace_back(received, total); },
      [&](const engine::DownloadResult& r) { result = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.empty(); }, 15000));
  EXPECT_EQ(progress.back().second, -1);
  EXPECT_GT(progress.back().first, 0);
  EXPECT_LE(progress.back().first, 1000);
  EXPECT_FALSE(QFile::exists(target())) << "nothing under the real name while it runs";

  server.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
  ASSERT_TRUE(result->ok) << result->error.toStdString();
  EXPECT_EQ(progress.back().first, payload.size());
  EXPECT_EQ(readTarget(), payload);
}

// Catches an error page or a cut-off body saved as the archive, or a failure that destroys the
// archive already in the folder.
TEST_F(DownloaderTest, FailuresLeaveNoArchiveBehind) {
  {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous archive");
  }
  const struct {
    const char* name;
    QByteArray response;
  } cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"},
      {"server error", "HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n\r\nbusy"},
      {"cut off", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + QByteArray(100, 'x')},
  };
  for (const auto& c : cases) {
    CannedServer server(c.response);
    const Run run = download(server.url());
    ASSERT_TRUE(run.result) << c.name;
    EXPECT_FALSE(run.result->ok) << c.name;
    EXPECT_FALSE(run.result->error.isEmpty()) << c.name;
    EXPECT_EQ(readTarget(), "previous archive") << c.name;
    EXPECT_EQ(folderEntries(), QStringList{"zelvora_vantorq.zip"}) << c.name;
  }
}

// Catches a downloader that fetches a local file or another scheme when the address says so.
TEST_F(DownloaderTest, RefusesAddressesThatAreNotWeb) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/a.zip", "qrc:/a.zip"}) {
    const Run run = download(QUrl(url));
    ASSERT_TRUE(run.result) << url;
    EXPECT_FALSE(run.result->ok) << url;
    EXPECT_FALSE(QFile::exists(target())) << url;
  }
}

namespace {

// Real file calls, except that every write fails with ENOSPC.
struct FullDisk : engine::FileOps {
  ssize_t write(int, const void*, size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

}  // namespace

// Catches an archive larger than allowed written whole (announced or not), a full disk taken for
// a complete archive, a failure that destroys the archive already there or leaves a temporary
// file, and a wrong or missing SHA-256 of a complete one.
TEST_F(DownloaderTest, LimitsFullDiskAndChecksum) {
  {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous archive");
  }
  const QByteArray body(5000, 'z');
  FullDisk fullDisk;
  engine::QtDownloader limited(scheduler, engine::Millis(60000), 1000);
  engine::QtDownloader onFullDisk(scheduler, engine::Millis(60000),
                                  engine::answer_limits::kArchiveBytes,
                                  engine::answer_limits::kArchiveDeadline, fullDisk);
  const struct {
    const char* name;
    engine::Downloader* with;
    QByteArray response;
    const char* says;
  } cases[] = {
      {"announced too large", &limited, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body,
       "5000 bytes refused"},
      {"too large without a length", &limited, "HTTP/1.1 200 OK\r\n\r\n" + body,
       "larger than 1000 bytes"},
      {"full disk", &onFullDisk, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body,
       "No space left"},
  };
  for (const auto& c : cases) {
    CannedServer server(c.response);
    const Run run = download(*c.with, server.url());
    ASSERT_TRUE(run.result) << c.name;
    EXPECT_FALSE(run.result->ok) << c.name;
    EXPECT_TRUE(run.result->error.contains(c.says))
        << c.name << ": " << run.result->error.toStdString();
    EXPECT_EQ(readTarget(), "previous archive") << c.name;
    EXPECT_EQ(folderEntries(), QStringList{"zelvora_vantorq.zip"}) << c.name;
  }

  CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body);
  const Run run = download(server.url());
  ASSERT_TRUE(run.result && run.result->ok);
  EXPECT_EQ(readTarget(), body);
  EXPECT_EQ(
      run.result->sha256,
      QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(folderEntries(), QStringList{"zelvora_vantorq.zip"});
}

// Catches a download bounded only by the stall limit: a server that keeps the transfer open
// (bytes trickling, or here held back) must still fail at the overall deadline (virtual time),
// with the old archive kept and no temporary file left; and a download that ends in time must
// leave no deadline behind to fire later.
TEST_F(DownloaderTest, OverallDeadlineEndsADownloadThatNeverCompletes) {
  {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous archive");
  }
  engine::QtDownloader bounded(scheduler, engine::Millis(60000),
                               engine::answer_limits::kArchiveBytes, engine::Millis(5000));
  const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
  const QByteArray body(5000, 'z');
  CannedServer held(head + body, head.size() + 1000);
  std::vector<std::pair<qint64, qint64>> progress;
  std::optional<engine::DownloadResult> result;
  bounded.download(
      held.url(), target(),
      [&](qint64 received, qint64 total) { progress.emplace_back(received, total); },
      [&](const engine::DownloadResult& r) { result = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.empty(); }, 15000));
  scheduler.advance(engine::Millis(4999));
  EXPECT_FALSE(result) << "ended before its deadline";
  scheduler.advance(engine::Millis(1));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        scheduler.runPending();
        return result.has_value();
      },
      15000));
  EXPECT_FALSE(result->ok);
  EXPECT_TRUE(result->error.contains("no complete download within 5000 ms"))
      << result->error.toStdString();
  EXPECT_EQ(bounded.running(), 0u);
  EXPECT_EQ(readTarget(), "previous archive");
  EXPECT_EQ(folderEntries(), QStringList{"zelvora_vantorq.zip"});

  CannedServer whole(head + body);
  const Run run = download(bounded, whole.url());
  ASSERT_TRUE(run.result && run.result->ok) << run.result->error.toStdString();
  EXPECT_EQ(readTarget(), body);
  EXPECT_EQ(scheduler.pendingCount(), 0u) << "the finished download's deadline is still set";
}
