#include <gtest/gtest.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

#include "engine/net/qt_http_transport.h"
#include "support/qt_app.h"

using engine::HttpRequest;
using engine::HttpResponse;
using engine::QtHttpTransport;

namespace {

// An HTTP peer on loopback: records the raw requests and answers each one with `reply` once its
// whole body has arrived (or never, when `reply` is empty). Options make it hostile: close the
// connection after the reply, or write the reply `trickle` bytes every 20 ms.
class RawPeer {
 public:
  struct Options {
    bool closeAfter = false;
    int trickle = 0;  // 0: the whole reply at once
  };
  explicit RawPeer(QByteArray reply) : RawPeer(std::move(reply), Options()) {}
  RawPeer(QByteArray reply, Options options) : reply_(std::move(reply)), options_(options) {
    listen(server_);
  }
  void listen(QTcpServer& server) {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
      while (QTcpSocket* socket = server.nextPendingConnection()) adopt(socket);
    });
  }
  void adopt(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
  }
  quint16 port() const { return server_.serverPort(); }
  const QByteArray& received() const { return received_; }
  int answered() const { return answered_; }

 private:
  void read(QTcpSocket* socket) {
    QByteArray& pending = buffers_[socket];
    const QByteArray bytes = socket->readAll();
    pending += bytes;
    received_ += bytes;
    for (;;) {
      const qsizetype end = pending.indexOf("\r\n\r\n");
      if (end < 0 || reply_.isEmpty()) return;
      const QByteArray head = pending.left(end).toLower();
      const qsizetype at = head.indexOf("content-length:");
      const int length =
          at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
      if (pending.size() < end + 4 + length) return;
      pending.remove(0, end + 4 + length);
      ++answered_;
      answer(socket);
    }
  }
  void answer(QTcpSocket* socket) {
    if (options_.trickle <= 0) {
      socket->write(reply_);
      socket->flush();
      if (options_.closeAfter) socket->disconnectFromHost();
      return;
    }
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
      socket->write(reply_.mid(*sent, options_.trickle));
      *sent += options_.trickle;
      if (*sent >= reply_.size()) timer->stop();
    });
    timer->start(20);
  }

  QTcpServer server_;
  QByteArray reply_;
  Options options_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  QByteArray received_;
  int answered_ = 0;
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

// Answers that a hostile or broken peer sends. Catches an answer held whole past its limit (the
// memory of the application decided by the peer), a trickle that holds a request forever since
// bytes keep moving, a cut body taken for a whole one and a redirect loop followed without end.
// Each ends as a failure whose text says what happened, without the query's secret.
TEST_F(QtTransportTest, HostileAnswersFailWithAClearReason) {
  const QByteArray big(200000, 'x');
  struct Case {
    const char* name;
    QByteArray reply;
    RawPeer::Options options;
    const char* says;
  };
  const Case cases[] = {
      {"announced too large",
       "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + big,
       {},
       "200000 bytes refused"},
      {"too large without a length",
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big,
       {true, 0},
       "larger than 1000 bytes"},
      {"trickle",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(100, 'x'),
       {false, 1},
       "no complete answer within 400 ms"},
      {"truncated body",
       "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"code\":200",
       {true, 0},
       "closed before the whole answer arrived"},
      {"redirect loop",
       "HTTP/1.1 307 Temporary Redirect\r\nLocation: /api.php/competitionUserAll?app_secret=s3cret"
       "\r\nContent-Length: 0\r\n\r\n",
       {},
       "redirect loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer(c.reply, c.options);
    HttpRequest request = postTo(peer.port(), std::chrono::milliseconds(2000));
    request.maxBytes = 1000;
    request.deadline = std::chrono::milliseconds(400);
    if (QByteArray(c.name) == "redirect loop") request.deadline = std::chrono::seconds(5);
    const auto got = exchange(request);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_TRUE(got->body.isEmpty());
    EXPECT_TRUE(got->error.contains(c.says, Qt::CaseInsensitive)) << got->error.toStdString();
    EXPECT_FALSE(got->error.isEmpty());
    EXPECT_FALSE(got->error.contains("s3cret")) << got->error.toStdString();
    if (QByteArray(c.name) == "redirect loop") {
      EXPECT_EQ(peer.answered(), QtHttpTransport::kMaxRedirects + 1);
    }
    EXPECT_EQ(transport.inFlight(), 0u);
  }
}

// An answer exactly at its limit is taken whole. Catches an off-by-one that refuses it.
TEST_F(QtTransportTest, AnswerAtItsLimitIsTaken) {
  RawPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'y'));
  HttpRequest request = postTo(peer.port());
  request.maxBytes = 1000;
  const auto got = exchange(request);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->ok) << got->error.toStdString();
  EXPECT_EQ(got->body, QByteArray(1000, 'y'));
}

// An https peer whose certificate nobody vouches for. Catches a transport that talks to it (the
// secret in the query would go to whoever holds that certificate).
TEST_F(QtTransportTest, UntrustedCertificateIsRefused) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
  const auto read = [](const char* name) {
    QFile file(QStringLiteral(ZV_SOURCE_DIR "/tests/engine/net/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(read("self_signed_cert.pem")));
  tls.setPrivateKey(QSslKey(read("self_signed_key.pem"), QSsl::Rsa));
  QSslServer server;
  server.setSslConfiguration(tls);
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  bool handshakeStarted = false;
  QObject::connect(&server, &QSslServer::startedEncryptionHandshake,
                   [&handshakeStarted](QSslSocket*) { handshakeStarted = true; });

  HttpRequest request = postTo(server.serverPort());
  request.url.setScheme("https");
  const auto got = exchange(request);
  ASSERT_TRUE(got);
  EXPECT_TRUE(handshakeStarted);
  EXPECT_FALSE(got->ok);
  EXPECT_TRUE(got->error.contains("certificate", Qt::CaseInsensitive) ||
              got->error.contains("SSL", Qt::CaseInsensitive))
      << got->error.toStdString();
  EXPECT_FALSE(got->error.contains("s3cret"));
}
