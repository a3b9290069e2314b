#include <gtest/gtest.h>

#include <QUrlQuery>
#include <set>

#include "app/managers/http_ports.h"
#include "service_fixture.h"

using testing_support::ServiceFixture;

namespace {

class HttpManagerTest : public ServiceFixture {
 protected:
  // Posts to `path` and records every answer handed to the caller.
  void post(const QString& path, const HttpParams& params = {{"competition_id", qint64(7)}}) {
    HttpManager::getInstance().post(path, params,
                                    [this](const HttpAnswer& a) { answers.push_back(a); });
  }
  std::vector<HttpAnswer> answers;
};

QString formValue(const QByteArray& body, const QString& key) {
  return QUrlQuery(QString::fromLatin1(body)).queryItemValue(key, QUrl::FullyDecoded);
}

}  // namespace

// Catches a wrong address (base, path, fixed query with the default credentials), method, content
// type, time-out, a missing or non-empty "token" header, and form values a standard decoder reads
// back wrongly ('+', space, '&',
// '=', non-ASCII).
TEST_F(HttpManagerTest, RequestFormAndEncoding) {
  post(HttpPorts::getConfigAll(), {{"name", QString("a+b c&d=é%")}, {"id", qint64(-12)}});
  ASSERT_EQ(fake->requests().size(), 1u);
  const engine::HttpRequest& r = fake->requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url.toString(QUrl::FullyEncoded),
            "http://127.0.0.1:18642/api.php/getConfigAll"
            "?app_id=2188371&app_secret=Qm7tVx2KpLw9RbZc4NeYh8Ud3FsGj6Ta&language=zh");
  EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(r.timeout, std::chrono::milliseconds(20000));
  ASSERT_EQ(r.headers.size(), 1);
  EXPECT_EQ(r.headers[0].first, "token");
  EXPECT_TRUE(r.headers[0].second.isEmpty());
  EXPECT_TRUE(r.body.contains("%2B")) << r.body.constData();
  EXPECT_FALSE(r.body.contains('+')) << r.body.constData();
  EXPECT_EQ(formValue(r.body, "name"), "a+b c&d=é%");
  EXPECT_EQ(formValue(r.body, "id"), "-12");
}

// Catches settings read only once: a changed base URL, credential or time-out must apply to the
// next request, and credentials with reserved characters must be encoded in the query.
TEST_F(HttpManagerTest, SettingsApplyToTheNextRequest) {
  auto& s = context().settings();
  s.baseUrl = "http://127.0.0.1:9/x/api.php";
  s.appId = "a b";
  s.appSecret = "s+&=";
  s.timeout = std::chrono::milliseconds(1500);
  post(HttpPorts::competitionUserTop());
  const engine::HttpRequest& r = fake->requests().at(0);
  EXPECT_EQ(r.url.toString(QUrl::FullyEncoded),
            "http://127.0.0.1:9/x/api.php/competitionUserTop"
            "?app_id=a%20b&app_secret=s%2B%26%3D&language=zh");
  EXPECT_EQ(QUrlQuery(r.url).queryItemValue("app_secret", QUrl::FullyDecoded), "s+&=");
  EXPECT_EQ(r.timeout, std::chrono::milliseconds(1500));
}

// Catches an answer decoded wrongly or delivered inside post(), and a success that does not
// reset the shared failure count.
TEST_F(HttpManagerTest, AnswerIsDecodedAndDeliveredLater) {
  HttpManager::retryCount() = 7;
  answerNext("/competitionUserAll", QJsonObject{{"list", QJsonArray{}}});
  post(HttpPorts::competitionUserAll());
  EXPECT_TRUE(answers.empty());
  settle();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0].has_value());
  EXPECT_EQ((*answers[0])["code"].toInt(), 200);
  EXPECT_TRUE((*answers[0])["data"].toObject()["list"].isArray());
  EXPECT_EQ(HttpManager::retryCount(), 0);
}

// Catches a chain that repeats more or less than 20 times, hands a repeat's answer to the caller,
// or does not stop: one request against a service that always fails is sent 21 times in all.
TEST_F(HttpManagerTest, RepeatChainStopsAfterTwentyRepeats) {
  fake->setDefault("/competitionUserAll", Fake::failure("Connection refused"));
  post(HttpPorts::competitionUserAll());
  scheduler.advance(std::chrono::minutes(10));
  EXPECT_EQ(fake->requests().size(), 21u);
  EXPECT_EQ(HttpManager::retryCount(), 21);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
  for (const auto& r : fake->requests()) {
    EXPECT_EQ(r.body, fake->requests()[0].body);
    EXPECT_EQ(r.headers, HttpManager::getAuthorizationHeader());
  }

  // Past the limit a further failure starts no repeat; the next success resets the count.
  post(HttpPorts::competitionUserAll());
  settle();
  EXPECT_EQ(fake->requests().size(), 22u);
  EXPECT_EQ(HttpManager::retryCount(), 22);
  fake->enqueue("/competitionUserAll", Fake::answer(envelope(QJsonObject{})));
  post(HttpPorts::competitionUserAll());
  settle();
  EXPECT_EQ(HttpManager::retryCount(), 0);
  EXPECT_TRUE(answers.back().has_value());
}

// Catches repeats that hammer a failing service at once (about 21 times its load per refresh),
// a back-off that never grows or grows without bound, repeats in lock-step (no jitter), and a
// changed count of attempts.
TEST_F(HttpManagerTest, RepeatsBackOffExponentiallyWithJitter) {
  using std::chrono::milliseconds;
  const milliseconds first(500), cap(30000);
  for (int repeat = 1; repeat <= 8; ++repeat) {
    const qint64 full = std::min<qint64>(500LL << (repeat - 1), 30000);
    EXPECT_EQ(HttpManager::retryDelay(repeat, first, cap, 0.0).count(), full) << repeat;
    EXPECT_EQ(HttpManager::retryDelay(repeat, first, cap, 0.999).count(),
              qint64(double(full) - double(full) / 2 * 0.999))
        << repeat;
  }
  EXPECT_EQ(HttpManager::retryDelay(20, first, cap, 0.0), cap);

  fake->setDefault("/competitionUserAll", Fake::failure("Connection refused"));
  post(HttpPorts::competitionUserAll());
  std::vector<qint64> sentAt{scheduler.now().count()};
  while (scheduler.now() < std::chrono::minutes(10)) {
    scheduler.advance(milliseconds(10));
    while (sentAt.size() < fake->requests().size()) sentAt.push_back(scheduler.now().count());
  }
  ASSERT_EQ(sentAt.size(), 21u) << "the first request and its 20 repeats";
  std::set<qint64> gaps;
  for (std::size_t i = 1; i < sentAt.size(); ++i) {
    const qint64 full = std::min<qint64>(500LL << std::min<std::size_t>(i - 1, 20), 30000);
    const qint64 gap = sentAt[i] - sentAt[i - 1];
    EXPECT_GE(gap, full / 2 - 10) << "repeat " << i;
    EXPECT_LE(gap, full + 10) << "repeat " << i;
    if (full == 30000) gaps.insert(gap);
  }
  EXPECT_GT(gaps.size(), 1u) << "capped repeats all waited the same time";
}

// Catches a count kept per request instead of shared: two requests failing together use up the
// same 20 repeats.
TEST_F(HttpManagerTest, FailuresOfDifferentRequestsAddUp) {
  fake->setDefault("/competitionUserAll", Fake::failure("Connection refused"));
  fake->setDefault("/competitionUserTop", Fake::failure("Connection refused"));
  post(HttpPorts::competitionUserAll());
  post(HttpPorts::competitionUserTop());
  scheduler.advance(std::chrono::minutes(10));
  EXPECT_EQ(fake->requests().size(), 22u);
  EXPECT_EQ(answers.size(), 2u);
}

// Catches a repeat whose answer reaches the caller, and a success inside the chain that does not
// end it: the caller sees one empty answer; the repeat's success resets the count.
TEST_F(HttpManagerTest, RepeatAnswerGoesToNobody) {
  fake->enqueue("/loginQrcode", Fake::answer("busy", 500));
  fake->enqueue("/loginQrcode", Fake::answer(envelope(QJsonObject{{"id", "5"}})));
  post(HttpPorts::loginQrcode(), {{"login_source", QString("Mac")}});
  scheduler.advance(std::chrono::seconds(1));
  EXPECT_EQ(fake->requests().size(), 2u);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
  EXPECT_EQ(HttpManager::retryCount(), 0);
}

// Catches a silent server that never ends the request, or one that fails before its time-out.
TEST_F(HttpManagerTest, HangEndsByTimeOutAndRepeats) {
  fake->enqueue("/competitionGetMatch", Fake::hang());
  fake->enqueue("/competitionGetMatch", Fake::answer(envelope(QJsonObject{})));
  post(HttpPorts::competitionGetMatch());
  scheduler.advance(std::chrono::milliseconds(19999));
  EXPECT_TRUE(answers.empty());
  scheduler.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
  scheduler.advance(std::chrono::seconds(1));
  EXPECT_EQ(fake->requests().size(), 2u);
}

// Catches an unreadable body treated as a transport failure (repeats) or handed over as data.
TEST_F(HttpManagerTest, MalformedBodyIsEmptyAnswerWithoutRepeat) {
  for (const QByteArray& body : {QByteArray("{\"code\": 200, \"data\": "), QByteArray("[1, 2]")}) {
    fake->enqueue("/competitionUserAll", Fake::answer(body));
    post(HttpPorts::competitionUserAll());
    settle();
    ASSERT_FALSE(answers.empty());
    EXPECT_FALSE(answers.back().has_value()) << body.constData();
  }
  EXPECT_EQ(fake->requests().size(), 2u);
  EXPECT_EQ(HttpManager::retryCount(), 0);
}

// Catches the application secret reaching the log: through the endpoint text, or through a
// failure text that quotes the whole request address (as network layers do).
TEST_F(HttpManagerTest, SecretNeverLogged) {
  context().settings().appSecret = "Top+Secret/42";
  const QString url = "http://127.0.0.1:18642/api.php" + HttpPorts::competitionUserAll();
  fake->enqueue("/competitionUserAll", Fake::failure("Error transferring " + url));
  fake->enqueue("/competitionUserAll", Fake::answer("oops", 503));
  fake->enqueue("/competitionUserAll", Fake::answer(envelope(QJsonObject{})));
  testing::internal::CaptureStdout();
  post(HttpPorts::competitionUserAll(), {{"competition_id", qint64(4242)}});
  scheduler.advance(std::chrono::seconds(5));  // the repeats, after their back-off
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fake->requests().size(), 3u);
  EXPECT_EQ(out.find("Top+Secret"), std::string::npos) << out;
  EXPECT_EQ(out.find("Top%2BSecret"), std::string::npos) << out;
  EXPECT_EQ(out.find("app_secret"), std::string::npos) << out;
  EXPECT_NE(out.find("/competitionUserAll"), std::string::npos) << out;
  EXPECT_NE(out.find("4242"), std::string::npos) << out;
}
