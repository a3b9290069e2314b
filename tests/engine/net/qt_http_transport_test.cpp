#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "engine/net/qt_http_transport.h"
#include "support/qt_app.h"

using engine::HttpRequest;
using engine::HttpResponse;
using engine::QtHttpTransport;

namespace {

// A one-connection HTTP peer on loopback: records the raw request and answers with `reply`
// once the whole body has arrived (or never, when `reply` is empty).
class RawPeer {
 public:
  explicit RawPeer(QByteArray reply) : reply_(std::move(reply)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      socket_ = server_.nextPendingConnection();
      QObject::connect(socket_, &QTcpSocket::readyRead, [this] { read(); });
    });
  }
  quint16 port() const { return server_.serverPort(); }
  const QByteArray& received() const { return received_; }

 private:
  void read() {
    received_ += socket_->readAll();
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0 || reply_.isEmpty() || answered_) return;
    const QByteArray head = received_.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const int length =
        at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
    if (received_.size() < end + 4 + length) return;
    answered_ = true;
    socket_->write(reply_);
    socket_->flush();
  }

  QTcpServer server_;
  QTcpSocket* socket_ = nullptr;
  QByteArray reply_;
  QByteArray received_;
  bool answered_ = false;
};

class QtTransportTest : public ::testing::Test, public testing_support::WithQtApp {
 protected:
  HttpRequest postTo(quint16 port, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    HttpRequest r;
    r.url =
        QUrl(QString("http://127.0.0.1:%1/api.php/competitionUserAll?app_secret=s3cret").arg(port));
    r.headers = {{"token", ""}};
    r.body = "competition_id=42&name=a%2Bb";
    r.contentType = "application/x-www-form-urlencoded";
    r.timeout = timeout;
    return r;
  }
  // Sends and waits (bounded, real I/O) for the completion.
  std::optional<HttpResponse> exchange(const HttpRequest& r) {
    std::optional<HttpResponse> got;
    transport.send(r, [&got](const HttpResponse& response) { got = response; });
    if (!QTest::qWaitFor([&got] { return got.has_value(); }, 10000))
      ADD_FAILURE() << "no completion";
    return got;
  }
  QtHttpTransport transport;
};

}  // namespace

// Catches an empty "token" header that is dropped, a wrong method, content type or body, and an
// HTTP error status reported as a failure without its body.
TEST_F(QtTransportTest, PostsFormAndDeliversErrorStatusWithBody) {
  RawPeer peer(
      "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close\r\n\r\noops");
  const auto got = exchange(postTo(peer.port()));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->ok);
  EXPECT_EQ(got->status, 500);
  EXPECT_EQ(got->body, "oops");
  const QByteArray raw = peer.received();
  EXPECT_TRUE(raw.startsWith("POST /api.php/competitionUserAll?app_secret=s3cret HTTP/1.1\r\n"))
      << raw.constData();
  EXPECT_TRUE(raw.contains("\r\ntoken: \r\n")) << raw.constData();
  EXPECT_TRUE(raw.toLower().contains("\r\ncontent-type: application/x-www-form-urlencoded\r\n"))
      << raw.constData();
  EXPECT_TRUE(raw.endsWith("\r\n\r\ncompetition_id=42&name=a%2Bb")) << raw.constData();
  EXPECT_EQ(transport.inFlight(), 0u);
}

// Catches a refused connection reported as an answer.
TEST_F(QtTransportTest, RefusedConnectionIsFailure) {
  quint16 port = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port = probe.serverPort();
  }
  const auto got = exchange(postTo(port));
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok);
  EXPECT_FALSE(got->error.isEmpty());
}

// Catches a silent peer that holds the request forever, and a failure text that carries the
// query (where the credentials travel).
TEST_F(QtTransportTest, SilentPeerEndsByTransferTimeout) {
  RawPeer peer{QByteArray()};
  const auto got = exchange(postTo(peer.port(), std::chrono::milliseconds(300)));
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok);
  EXPECT_TRUE(got->error.contains("timed out")) << got->error.toStdString();
  EXPECT_FALSE(got->error.contains("s3cret"));
}

// Catches completions called after the transport was destroyed.
TEST_F(QtTransportTest, DestroyedTransportCallsNothing) {
  RawPeer peer{QByteArray()};
  bool called = false;
  {
    QtHttpTransport local;
    local.send(postTo(peer.port()), [&called](const HttpResponse&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&peer] { return !peer.received().isEmpty(); }, 5000));
  }
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(called);
}
