// The operator's log file against the real service client: requests through HttpManager and the
// Qt transport to the real stand-in on loopback (answers, a server error and its repeat, a
// time-out, a login with its token), then the day's log file is read back. Waits are for real
// network I/O, bounded; nothing asserts timing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/state/app_context.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/testing/manual_scheduler.h"
#include "support/qt_app.h"
#include "support/standin_process.h"

namespace {

// Characters that change under percent-encoding, so an encoded copy would differ from the plain.
const QString kSecret = QStringLiteral("Lap+Timer/Secret=42");

class LogSecret : public ::testing::Test, public testing_support::WithQtApp {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_.started()) << standin_.error();
    ASSERT_TRUE(dir_.isValid());
    log_ = engine::LogFile::open(dir_.path());
    ASSERT_TRUE(log_);
    engine::setLogFile(log_);
    context_ = std::make_unique<app::AppContext>(scheduler_);
    context_->settings().baseUrl = standin_.baseUrl();
    context_->settings().appSecret = kSecret;
    // Repeats go at once: the manual clock is not moved here.
    context_->settings().retryFirstDelay = context_->settings().retryMaxDelay = {};
  }
  void TearDown() override {
    context_.reset();
    engine::setLogFile(nullptr);
  }

  // Posts through the application's client and waits (bounded) for its answer.
  HttpAnswer post(const QString& path, const HttpParams& params) {
    std::optional<HttpAnswer> got;
    HttpManager::getInstance().post(path, params, [&got](const HttpAnswer& a) { got = a; });
    EXPECT_TRUE(QTest::qWaitFor(
        [this, &got] {
          scheduler_.runPending();
          return got.has_value();
        },
        15000));
    scheduler_.runPending();
    return got.value_or(std::nullopt);
  }
  QString logged() const {
    QFile file(log_->currentPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  zv::integration::StandinProcess standin_{{}, {"STANDIN_APP_SECRET=" + kSecret.toStdString()}};
  QTemporaryDir dir_;
  std::shared_ptr<engine::LogFile> log_;
  engine::ManualScheduler scheduler_;
  std::unique_ptr<app::AppContext> context_;
};

}  // namespace

// Catches the application secret (plain or percent-encoded, from the request address, a failure
// text or a repeat) or the login token written to the operator's log, while the requests
// themselves are logged.
TEST_F(LogSecret, RequestsAreLoggedWithoutSecretOrToken) {
  const HttpAnswer detail = post(HttpPorts::competitionDetail(), {{"id", qint64(42)}});
  ASSERT_TRUE(detail.has_value());
  ASSERT_EQ(detail->value("code").toInt(), 200) << "the stand-in took the secret";

  ASSERT_TRUE(standin_.setFault("competitionUserAll", "http500",
                                zv::integration::FaultArgs().withCount(1)));
  EXPECT_FALSE(post(HttpPorts::competitionUserAll(), {{"competition_id", qint64(42)}}));

  context_->settings().timeout = std::chrono::milliseconds(200);
  ASSERT_TRUE(standin_.setFault("competitionUserTop", "hang",
                                zv::integration::FaultArgs().withCount(1).withMs(2000)));
  EXPECT_FALSE(post(HttpPorts::competitionUserTop(), {{"competition_id", qint64(42)}}));
  context_->settings().timeout = std::chrono::milliseconds(20000);

  const HttpAnswer qr = post(HttpPorts::loginQrcode(), {{"login_source", "Mac"}});
  ASSERT_TRUE(qr.has_value());
  const QString id = qr->value("data").toObject().value("id").toString();
  ASSERT_TRUE(standin_.confirmLogin(id.toInt()));
  const HttpAnswer confirmed = post(HttpPorts::queryLoginQrcode(), {{"id", qint64(id.toInt())}});
  ASSERT_TRUE(confirmed.has_value());
  const QString token = confirmed->value("data").toObject().value("token").toString();
  ASSERT_FALSE(token.isEmpty());

  // The repeats of the two failed requests reach the stand-in and are answered.
  EXPECT_TRUE(QTest::qWaitFor(
      [this] {
        scheduler_.runPending();
        return standin_.requestCount("competitionUserAll") >= 2 &&
               standin_.requestCount("competitionUserTop") >= 2;
      },
      15000));
  scheduler_.runPending();

  const QString text = logged();
  EXPECT_TRUE(text.contains("/competitionDetail")) << text.toStdString();
  EXPECT_TRUE(text.contains("1==HTTP status 500==/competitionUserAll")) << text.toStdString();
  EXPECT_TRUE(text.contains("/competitionUserTop")) << text.toStdString();
  for (const QString& secret : {kSecret, QString::fromLatin1(kSecret.toUtf8().toPercentEncoding()),
                                QString("app_secret"), token})
    EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in\n" << text.toStdString();
}
