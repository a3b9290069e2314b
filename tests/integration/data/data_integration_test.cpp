// The service client and data model over the real Qt transport against the real stand-in
// service on loopback. Waits here are for real network I/O, bounded; nothing asserts timing.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "app/managers/event_manager.h"
#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/models/data_model.h"
#include "app/state/app_context.h"
#include "app/state/service_settings.h"
#include "app/untils/my_consts.h"
#include "engine/events/event_bus.h"
#include "engine/net/qt_http_transport.h"
#include "engine/testing/manual_scheduler.h"
#include "support/qt_app.h"
#include "support/standin_suite.h"

using zv::integration::FaultArgs;
using zv::integration::StandinSuite;

namespace {

class DataIntegration : public StandinSuite, public testing_support::WithQtApp {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StandinSuite::SetUp());
    context_ = std::make_unique<app::AppContext>(scheduler);
    context_->settings().baseUrl = standin_->baseUrl();
    // Repeats go at once: the manual clock is not moved here.
    context_->settings().retryFirstDelay = context_->settings().retryMaxDelay = {};
  }
  void TearDown() override {
    context_.reset();  // its transport aborts repeats still in flight
  }

  // Spins the Qt loop (real network I/O, bounded) until `done` holds, then delivers the events
  // the fetch fired.
  bool waitFor(const std::function<bool()>& done, int limit_ms = 15000) {
    const bool ok = QTest::qWaitFor(
        [this, &done] {
          scheduler.runPending();
          return done();
        },
        limit_ms);
    scheduler.runPending();
    return ok;
  }

  struct AllResult {
    std::optional<bool> result;
    int changed = 0;
  };
  AllResult fetchAll(int competitionId) {
    AllResult r;
    DataModel::getCompetitionUserAll(
        competitionId, [&r](bool ok) { r.result = ok; }, [&r] { ++r.changed; });
    EXPECT_TRUE(waitFor([&r] { return r.result.has_value(); }));
    return r;
  }
  void fetchTop(int competitionId) {
    bool done = false;
    DataModel::getCompetitionUserTop(competitionId, [&done] { done = true; });
    EXPECT_TRUE(waitFor([&done] { return done; }));
  }
  int fetchMatch(int competitionId) {
    int events = 0;
    auto sub = EventManager::eventBus().on<UpdateMatchUsersDataEvent>(
        [&events](const UpdateMatchUsersDataEvent&) { ++events; });
    bool done = false;
    DataModel::getCompetitionGetMatch(competitionId, [&done] { done = true; });
    EXPECT_TRUE(waitFor([&done] { return done; }));
    sub.cancel();
    return events;
  }
  std::optional<DataModel::DetailResult> fetchDetail(int code) {
    std::optional<DataModel::DetailResult> result;
    DataModel::getCompetitionDetail(code, [&result](DataModel::DetailResult r) { result = r; });
    EXPECT_TRUE(waitFor([&result] { return result.has_value(); }));
    return result;
  }
  HttpAnswer post(const QString& endpoint, const HttpParams& params) {
    std::optional<HttpAnswer> got;
    HttpManager::getInstance().post(endpoint, params, [&got](const HttpAnswer& a) { got = a; });
    EXPECT_TRUE(waitFor([&got] { return got.has_value(); }));
    return got.value_or(std::nullopt);
  }

  engine::ManualScheduler scheduler;
  std::unique_ptr<app::AppContext> context_;
};

}  // namespace

// Catches the detail request or answer misread end to end: a two-digit number as "id", a longer
// one as "code", camera timing and the track read from the answer, a refused code.
TEST_F(DataIntegration, CompetitionDetail) {
  EXPECT_EQ(fetchDetail(42), DataModel::DetailResult::loaded);
  ASSERT_TRUE(DataModel::titleVo());
  EXPECT_EQ(MyConsts::competitionId(), 42);
  EXPECT_TRUE(MyConsts::isFpvType());
  EXPECT_EQ(DataModel::titleVo()->trackPoints,
            (std::vector<double>{0, 0.154, 0.286, 0.468, 0.646, 0.86, 1}));
  EXPECT_TRUE(DataModel::titleVo()->trackPath.startsWith("M"));
  EXPECT_TRUE(DataModel::titleVo()->image.startsWith(standin().origin() + "/images/"));
  EXPECT_FALSE(DataModel::titleVo()->name.isEmpty());

  EXPECT_EQ(fetchDetail(583104), DataModel::DetailResult::loaded);
  EXPECT_EQ(MyConsts::competitionId(), 1057);
  EXPECT_FALSE(MyConsts::isFpvType());

  testing::internal::CaptureStdout();
  EXPECT_EQ(fetchDetail(77), DataModel::DetailResult::refused);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(DataModel::titleVo(), nullptr);
  EXPECT_NE(out.find("toast======="), std::string::npos) << out;
  EXPECT_EQ(MyConsts::competitionId(), 1057);
}

// Catches participant and top answers that do not parse into complete records (Latin and CJK
// names, avatars on the service host, text and number scores, flight counts).
TEST_F(DataIntegration, ParticipantsAndTopList) {
  const AllResult all = fetchAll(42);
  EXPECT_EQ(all.result, true);
  EXPECT_EQ(all.changed, 0);
  ASSERT_GE(DataModel::allUserslist().size(), 40u);
  bool cjk = false;
  int defaultPictures = 0;
  for (const auto& u : DataModel::allUserslist()) {
    defaultPictures += u->pic == standin().origin() + "/images/default.png";
    EXPECT_TRUE(u->headerUrl.startsWith(standin().origin())) << u->headerUrl.toStdString();
    EXPECT_TRUE(u->score1 && u->score2);
    cjk = cjk || u->nickname.front().unicode() > 0x2E80;
  }
  EXPECT_TRUE(cjk);
  EXPECT_GT(defaultPictures, 0);
  EXPECT_EQ(DataModel::lastAllUserslist(), DataModel::allUserslist());

  fetchTop(42);
  ASSERT_FALSE(DataModel::topUserslist().empty());
  int previous = 0;
  for (const auto& u : DataModel::topUserslist()) {
    ASSERT_TRUE(u->ranking);
    EXPECT_GT(*u->ranking, previous);
    previous = *u->ranking;
  }
}

// Catches a live change that goes unreported, and a repeated identical answer that reports one.
TEST_F(DataIntegration, LiveScoresReportChange) {
  fetchAll(42);
  EXPECT_EQ(fetchAll(42).changed, 0);
  ASSERT_TRUE(standin().liveStep());
  EXPECT_EQ(fetchAll(42).changed, 1);
  EXPECT_EQ(fetchAll(42).changed, 0);
}

// Catches stage answers parsed into the wrong sizes or order, and missing events for the first
// filled stages.
TEST_F(DataIntegration, MatchStages) {
  EXPECT_EQ(fetchMatch(42), 6);
  EXPECT_EQ(DataModel::finalTopUserslist().size(), 27u);
  const std::pair<const DataModel::UserList*, size_t> sizes[] = {
      {&DataModel::finalTopUserslistC(), 18}, {&DataModel::finalTopUserslistB(), 12},
      {&DataModel::finalTopUserslistA(), 8},  {&DataModel::finalTopUserslistS(), 4},
      {&DataModel::finalTopUserslistSS(), 4}, {&DataModel::finalTopUserslistSSS(), 3}};
  for (const auto& [list, size] : sizes) {
    ASSERT_EQ(list->size(), size);
    for (size_t i = 0; i < size; ++i) EXPECT_EQ((*list)[i]->ranking, int(i + 1));
  }
  EXPECT_EQ(fetchMatch(42), 0);
  // Live mode starts from an empty bracket: every stage shrinks.
  ASSERT_TRUE(standin().liveStep());
  EXPECT_EQ(fetchMatch(42), 6);
}

// Catches login and configuration answers that do not come through the client intact.
TEST_F(DataIntegration, LoginAndConfigurationEndpoints) {
  const HttpAnswer qr = post(HttpPorts::loginQrcode(), {{"login_source", QString("Mac")}});
  ASSERT_TRUE(qr);
  EXPECT_EQ((*qr)["code"].toInt(), 200);
  const QJsonObject data = (*qr)["data"].toObject();
  EXPECT_TRUE(data["qrcode"].toString().startsWith(standin().origin()));
  bool ok = false;
  const qint64 id = data["id"].toString().toLongLong(&ok);
  ASSERT_TRUE(ok);
  const HttpAnswer waiting = post(HttpPorts::queryLoginQrcode(), {{"id", id}});
  ASSERT_TRUE(waiting);
  EXPECT_NE((*waiting)["code"].toInt(), 200);
  ASSERT_TRUE(standin().confirmLogin(int(id)));
  const HttpAnswer confirmed = post(HttpPorts::queryLoginQrcode(), {{"id", id}});
  ASSERT_TRUE(confirmed);
  EXPECT_EQ((*confirmed)["code"].toInt(), 200);
  EXPECT_EQ((*confirmed)["data"].toObject()["is_create_competition"].toInt(), 1);
  EXPECT_FALSE((*confirmed)["data"].toObject()["token"].isNull());

  for (const char* name : {"gp_login", "vantorq_forced_upgrade"}) {
    const HttpAnswer config = post(HttpPorts::getConfigAll(), {{"name", QString(name)}});
    ASSERT_TRUE(config) << name;
    EXPECT_EQ((*config)["code"].toInt(), 200);
    const auto inner = QJsonDocument::fromJson((*config)["data"].toString().toUtf8());
    EXPECT_TRUE(inner.isObject()) << name;
  }
}

// Catches credentials not taken from the settings: a wrong secret is refused by the service and
// leaves the list as it was.
TEST_F(DataIntegration, WrongCredentialsRefused) {
  fetchAll(42);
  const auto before = DataModel::allUserslist();
  context_->settings().appSecret = "not+the secret";
  EXPECT_EQ(fetchAll(42).result, false);
  EXPECT_EQ(DataModel::allUserslist(), before);
  const HttpAnswer answer = post(HttpPorts::competitionUserTop(), {{"competition_id", qint64(42)}});
  ASSERT_TRUE(answer);
  EXPECT_NE((*answer)["code"].toInt(), 200);
}

// Catches a 500 that does not start the repeat chain, a repeat whose answer reaches the caller,
// and a chain that does not end: three 500s then a good answer end the chain after three
// repeats; 500s on every request end it after twenty.
TEST_F(DataIntegration, ServerErrorStartsRepeatChain) {
  fetchAll(42);
  const auto before = DataModel::allUserslist();
  const int start = standin().requestCount("competitionUserAll");
  FaultArgs three;
  three.count = 3;
  ASSERT_TRUE(standin().setFault("competitionUserAll", "http500", three));
  const AllResult r = fetchAll(42);
  EXPECT_EQ(r.result, false);
  EXPECT_EQ(DataModel::allUserslist(), before);
  EXPECT_TRUE(waitFor([] { return HttpManager::retryCount() == 0; }));
  EXPECT_EQ(standin().requestCount("competitionUserAll"), start + 4);

  ASSERT_TRUE(standin().setFault("competitionUserAll", "http500"));
  fetchAll(42);
  EXPECT_TRUE(waitFor([] { return HttpManager::retryCount() == HttpManager::kMaxRetries + 1; }));
  EXPECT_EQ(standin().requestCount("competitionUserAll"), start + 4 + 21);
  EXPECT_EQ(DataModel::allUserslist(), before);
}

// Catches a silent service that freezes the fetch: with a short time-out the caller hears of the
// failure, the list stays, and the repeat that follows is answered.
TEST_F(DataIntegration, HangEndsByTimeOut) {
  fetchTop(42);
  const auto before = DataModel::topUserslist();
  const int start = standin().requestCount("competitionUserTop");
  context_->settings().timeout = std::chrono::milliseconds(400);
  FaultArgs once;
  once.count = 1;
  ASSERT_TRUE(standin().setFault("competitionUserTop", "hang", once));
  fetchTop(42);
  EXPECT_EQ(DataModel::topUserslist(), before);
  EXPECT_TRUE(waitFor([] { return HttpManager::retryCount() == 0; }));
  EXPECT_EQ(standin().requestCount("competitionUserTop"), start + 2);
}

// Catches malformed answers and wrong types that blank or half-fill a list instead of keeping it,
// and an unreadable answer treated as a transport failure (repeated).
TEST_F(DataIntegration, MalformedAnswersKeepTheLists) {
  fetchAll(42);
  fetchMatch(42);
  fetchTop(42);
  const auto all = DataModel::allUserslist();
  const auto c = DataModel::finalTopUserslistC();
  const auto audition = DataModel::finalTopUserslist();
  FaultArgs once;
  once.count = 1;

  ASSERT_TRUE(standin().setFault("competitionUserAll", "malformed", once));
  testing::internal::CaptureStdout();
  EXPECT_EQ(fetchAll(42).result, false);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FormatException"), std::string::npos) << out;
  EXPECT_EQ(HttpManager::retryCount(), 0);
  EXPECT_EQ(DataModel::allUserslist(), all);

  FaultArgs score = once;
  score.field = "score";
  ASSERT_TRUE(standin().setFault("competitionUserAll", "wrongtypes", score));
  testing::internal::CaptureStdout();
  EXPECT_EQ(fetchAll(42).result, false);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Invalid double"), std::string::npos) << out;
  EXPECT_EQ(DataModel::allUserslist(), all);

  FaultArgs contest = once;
  contest.field = "contest";
  ASSERT_TRUE(standin().setFault("competitionGetMatch", "wrongtypes", contest));
  EXPECT_EQ(fetchMatch(42), 0);
  EXPECT_EQ(DataModel::finalTopUserslistC(), c);
  EXPECT_EQ(DataModel::finalTopUserslist(), audition);

  FaultArgs uids = once;
  uids.field = "uids";
  ASSERT_TRUE(standin().setFault("competitionUserAll", "wrongtypes", uids));
  EXPECT_EQ(fetchAll(42).result, true);
  EXPECT_EQ(DataModel::allUserslist().size(), all.size() - 1);

  ASSERT_TRUE(standin().setFault("competitionUserTop", "code", once));
  const auto top = DataModel::topUserslist();
  fetchTop(42);
  EXPECT_FALSE(top.empty());
  EXPECT_EQ(DataModel::topUserslist(), top);
}
