// The fault matrix: every endpoint of the competition service fails in every way the stand-in
// can make it fail while the screen that uses the endpoint is shown. The whole application runs
// against the real stand-in on loopback through its own network transport; screen timers run in
// virtual time, the network in real time (bounded waits, nothing asserts timing).
//
// For each case: no crash, the screen keeps what it showed, the log line (or toast) for the
// failure appears, and once the fault is lifted the screen shows the service's fresh data.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <functional>

#include "app/managers/http_manager.h"
#include "app/models/data_model.h"
#include "app/pages/competition_page01.h"
#include "app/pages/competition_page02.h"
#include "app/pages/competition_page03.h"
#include "app/pages/login_page.h"
#include "app/pages/main_page.h"
#include "app/pages/parts/all_user_show_line.h"
#include "app/pages/parts/matchParts/match_bracket.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/pages/parts/top_user_show_line.h"
#include "app/pages/user_qrcode_login_page.h"
#include "app/state/service_settings.h"
#include "app/untils/my_consts.h"
#include "app/untils/ok_toast.h"
#include "app_flow.h"
#include "engine/net/qt_http_transport.h"
#include "engine/ui/toast_host.h"
#include "support/standin_suite.h"

namespace {

using zv::integration::FaultArgs;
using zv::integration::StandinSuite;

class FaultMatrix;

/// How one screen meets its endpoint.
struct Screen {
  const char* endpoint;
  const char* route;
  /// Brings the application to the screen showing good data.
  std::function<void(FaultMatrix&)> open;
  /// What the screen shows now.
  std::function<std::string(FaultMatrix&)> shows;
  /// Makes the screen ask its endpoint once more (the operator's action or the screen's timer).
  std::function<void(FaultMatrix&)> ask;
  /// Waits until the screen shows the service's data again after the fault was lifted.
  std::function<bool(FaultMatrix&, const std::string& before)> recovered;
  /// What the log shows for an answer with values of the wrong types ("" when the stand-in's
  /// spoiled field is not read while the fault stands).
  const char* wrongTypesLog;
};

/// One way to fail and what the operator (or the log) is told.
struct Kind {
  const char* name;  // the stand-in's fault kind; "refused" points the client at a closed port
  const char* logs;  // a text the log shows for it
};

const Kind kKinds[] = {
    {"refused", "=======no answer"},
    {"http500", "=======no answer"},
    {"hang", "=======no answer"},
    {"malformed", "FormatException"},
    {"wrongtypes", ""},
    {"code", "code 503 msg Busy for the test"},
    {"oversize", "bytes refused (limit 8388608)"},
    {"trickle", "no complete answer within 1500 ms"},
    {"truncated", "closed before the whole answer arrived"},
    {"redirectloop", "redirect loop"},
};

struct Case {
  std::size_t screen;
  std::size_t kind;
};

class FaultMatrix : public StandinSuite, public ::testing::WithParamInterface<Case> {
 public:
  static void SetUpTestSuite() {
    startStandin({"--hang-cap-ms", "3000", "--login-confirm-after", "0", "--quiet"});
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StandinSuite::SetUp());
    e2e::AppFlow::Options options;
    options.realNetwork = true;
    flow = std::make_unique<e2e::AppFlow>(options);
    transport = std::make_shared<engine::QtHttpTransport>();
    flow->context().setHttpTransport(transport);
    flow->context().settings().baseUrl = standin().baseUrl();
    flow->context().settings().timeout = std::chrono::milliseconds(500);
    flow->context().settings().deadline = std::chrono::milliseconds(1500);
    ASSERT_TRUE(standin().liveStep(1));  // live data: later steps change what the screens show
  }
  void TearDown() override {
    flow.reset();
    QTest::qWait(50);  // replies of requests the transport aborted
  }

  /// Real time passes (network I/O) while virtual time moves `virtualStepMs` per turn.
  bool pumpUntil(const std::function<bool()>& done, int realLimitMs, int virtualStepMs = 20) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < realLimitMs) {
      QTest::qWait(5);
      flow->run(virtualStepMs);
      flow->settle();
      if (done && done()) return true;
    }
    return done && done();
  }
  /// Waits (virtual time standing) until the screen's request has been sent and has ended, at most
  /// `realLimitMs`; then runs `virtualMs` of virtual time in 50 ms turns for what follows the
  /// answer (a log line, a toast). A request that ended before the call is not seen: the wait then
  /// runs to its limit (slower, no different).
  void pumpUntilAnswered(int realLimitMs, int virtualMs) {
    bool sent = transport->inFlight() > 0;
    pumpUntil(
        [&] {
          sent = sent || transport->inFlight() > 0;
          return sent && transport->inFlight() == 0;
        },
        realLimitMs, 0);
    runTurns(virtualMs);
  }
  /// Runs `virtualMs` of virtual time in 50 ms turns, letting network events in between.
  void runTurns(int virtualMs) {
    for (int ms = 0; ms < virtualMs; ms += 50) {
      QTest::qWait(1);
      flow->run(50);  // ends settled
    }
  }
  /// Waits until a service answer of a data-model fetch has arrived.
  template <class Fetch>
  void fetchAndWait(Fetch fetch) {
    bool done = false;
    fetch([&done] { done = true; });
    ASSERT_TRUE(pumpUntil([&done] { return done; }, 8000, 0));
  }
  void openRoute(const char* route) {
    flow->harness().navigator().pushNamed(route);
    // The screen's entry; what it fetches is waited for by each screen.
    runTurns(2000);
  }

  static zv::integration::StandinProcess& service() { return standin(); }

  std::unique_ptr<e2e::AppFlow> flow;
  std::shared_ptr<engine::QtHttpTransport> transport;
};

// ---- the screens ---------------------------------------------------------------------------

std::string mainRows(FaultMatrix& t) {
  std::string out;
  auto* page = t.flow->page<MainPage>();
  if (!page) return "(not on /main)";
  for (auto* row : page->board()->rows())
    if (row->showsParticipant())
      out += row->userVo()->nickname.toStdString() + ":" +
             std::to_string(row->userVo()->score1.value_or(-1)) + "/" +
             std::to_string(row->userVo()->score2.value_or(-1)) + " ";
  return out;
}

std::string topRows(FaultMatrix& t) {
  std::string out;
  auto* page = t.flow->page<CompetitionPage02>();
  if (!page) return "(not on /topPage)";
  for (auto* row : page->rows())
    if (row->userVo()) out += row->userVo()->nickname.toStdString() + " ";
  return out;
}

int mainRowsShown(FaultMatrix& t) {
  int n = 0;
  if (auto* page = t.flow->page<MainPage>())
    for (auto* row : page->board()->rows()) n += row->showsParticipant();
  return n;
}

int topRowsShown(FaultMatrix& t) {
  int n = 0;
  if (auto* page = t.flow->page<CompetitionPage02>())
    for (auto* row : page->rows()) n += row->userVo() != nullptr;
  return n;
}

std::string bracketCells(FaultMatrix& t) {
  std::string out;
  auto* page = t.flow->page<CompetitionPage03>();
  if (!page) return "(not on /finalMatch)";
  for (auto* cell : page->bracket()->cells())
    out += cell->shownUser() ? cell->shownUser()->nickname.toStdString() + " " : "- ";
  return out;
}

std::string loginShows(FaultMatrix& t) {
  if (t.flow->route().isEmpty()) return "";  // not started yet: nothing shown
  auto* page = t.flow->page<UserQrcodeLoginPage>();
  if (!page) return "(on " + t.flow->route().toStdString() + ")";
  return page->qrcode().toStdString();
}

bool changesTo(FaultMatrix& t, const std::function<std::string(FaultMatrix&)>& shows,
               const std::string& before, int realLimitMs, int virtualStepMs = 20) {
  return t.pumpUntil(
      [&] {
        const std::string now = shows(t);
        return now != before && now.find("(not on") == std::string::npos;
      },
      realLimitMs, virtualStepMs);
}

void nextTopTick(FaultMatrix& t) {
  auto* page = t.flow->page<CompetitionPage02>();
  const int ticks = page ? page->tickCount() : 0;
  // Nothing goes over the network before the tick, so virtual time may move in long steps.
  t.pumpUntil([&] { return t.flow->page<CompetitionPage02>()->tickCount() > ticks; }, 5000, 250);
}

const std::vector<Screen>& screens() {
  static const std::vector<Screen> table = {
      {"competitionUserAll", "/main",
       [](FaultMatrix& t) {
         MyConsts::competitionId() = 42;
         t.fetchAndWait([](auto done) {
           DataModel::getCompetitionUserAll(
               42, [done](bool) { done(); }, [] {});
         });
         t.openRoute("/main");
         t.pumpUntil([&t] { return mainRowsShown(t) == 27; }, 8000, 20);
       },
       mainRows, [](FaultMatrix& t) { t.flow->page<MainPage>()->board()->onBoardTap(); },
       [](FaultMatrix& t, const std::string& before) {
         t.flow->page<MainPage>()->board()->onBoardTap();
         return changesTo(t, mainRows, before, 8000);
       },
       "getCompetitionUserAll error"},
      {"competitionUserTop", "/topPage",
       [](FaultMatrix& t) {
         MyConsts::competitionId() = 42;
         t.openRoute("/topPage");
         // Every row has turned to its participant.
         t.pumpUntil([&t] { return topRowsShown(t) == 27; }, 8000, 20);
       },
       // The board asks again on its 5 s ticks (it hands back to /main at 15 s).
       topRows, nextTopTick,
       [](FaultMatrix& t, const std::string& before) {
         nextTopTick(t);
         t.pumpUntilAnswered(8000, 0);
         return changesTo(t, topRows, before, 8000);
       },
       "getCompetitionUserTop error"},
      {"competitionGetMatch", "/finalMatch",
       [](FaultMatrix& t) {
         MyConsts::competitionId() = 42;
         t.fetchAndWait([](auto done) { DataModel::getCompetitionGetMatch(42, done); });
         t.openRoute("/finalMatch");
       },
       bracketCells, [](FaultMatrix& t) { t.flow->page<CompetitionPage03>()->onBoardTap(); },
       [](FaultMatrix& t, const std::string& before) {
         t.flow->page<CompetitionPage03>()->onBoardTap();
         return changesTo(t, bracketCells, before, 8000);
       },
       "getCompetitionGetMatch error"},
      {"competitionDetail", "/login", [](FaultMatrix& t) { t.openRoute("/login"); },
       [](FaultMatrix& t) {
         return t.flow->route().toStdString() + " " + std::to_string(MyConsts::competitionId());
       },
       [](FaultMatrix& t) { t.flow->typeAndEnter("42"); },
       [](FaultMatrix& t, const std::string&) {
         t.flow->typeAndEnter("42");
         return t.pumpUntil([&t] { return t.flow->route() == "/main"; }, 8000);
       },
       "getCompetitionDetail error"},
      {"queryLoginQrcode", "/userLogin",
       [](FaultMatrix& t) {
         t.flow->harness().app->start();
         t.pumpUntil([&t] { return !loginShows(t).empty(); }, 8000);
       },
       loginShows, [](FaultMatrix& t) { t.flow->run(1000); },
       [](FaultMatrix& t, const std::string&) {
         EXPECT_TRUE(t.service().confirmLogin());
         return t.pumpUntil([&t] { return t.flow->route() == "/login"; }, 8000);
       },
       ""},
      {"loginQrcode", "/userLogin", [](FaultMatrix&) {}, loginShows,
       [](FaultMatrix& t) { t.flow->harness().app->start(); },
       [](FaultMatrix& t, const std::string&) {
         return t.pumpUntil([&t] { return !loginShows(t).empty(); }, 8000);
       },
       "getQrcode error"},
      {"getConfigAll", "/userLogin", [](FaultMatrix&) {}, loginShows,
       [](FaultMatrix& t) { t.flow->harness().app->start(); },
       [](FaultMatrix& t, const std::string&) {
         return t.pumpUntil([&t] { return !loginShows(t).empty(); }, 8000);
       },
       "configuration is not a JSON object"},
  };
  return table;
}

/// A loopback port nothing listens on.
int closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const int port = server.serverPort();
  server.close();
  return port;
}

// Catches a crash, a screen that drops what it showed, a failure the log does not name, and a
// screen that stays broken after the service is back, for each endpoint and way of failing.
TEST_P(FaultMatrix, ScreenKeepsItsDataAndRecovers) {
  const Screen& screen = screens()[GetParam().screen];
  const Kind& kind = kKinds[GetParam().kind];
  ASSERT_NO_FATAL_FAILURE(screen.open(*this));
  const std::string before = screen.shows(*this);

  const QString goodUrl = flow->context().settings().baseUrl;
  const std::string kindName = kind.name;
  if (kindName == "refused")
    flow->context().settings().baseUrl =
        QStringLiteral("http://127.0.0.1:%1/api.php").arg(closedPort());
  else
    ASSERT_TRUE(standin().setFault(screen.endpoint, kindName,
                                   FaultArgs().withCode(503, "Busy for the test")));
  ASSERT_TRUE(standin().liveStep(2));  // the service's data move on meanwhile

  testing::internal::CaptureStdout();
  screen.ask(*this);
  // The failing answer arrives (a hang ends by the client's 500 ms time-out, a trickle by its
  // 1500 ms deadline).
  pumpUntilAnswered(4000, 2000);
  const std::string log = testing::internal::GetCapturedStdout();
  // Kept for a person to read: what the application logged while the fault stood.
  QDir().mkpath(ZV_BINARY_DIR "/fault_matrix");
  QFile file(QStringLiteral(ZV_BINARY_DIR "/fault_matrix/%1_%2.log")
                 .arg(screen.endpoint, QString::fromStdString(kindName)));
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::fromStdString(log));
  const std::string during = screen.shows(*this);
  EXPECT_EQ(flow->route().toStdString(), screen.route);
  EXPECT_EQ(during, before) << "the screen keeps its last good data";
  const char* logs = kindName == "wrongtypes" ? screen.wrongTypesLog : kind.logs;
  if (*logs) {
    EXPECT_NE(log.find(logs), std::string::npos) << log.substr(0, 4000);
  }
  // The service's msg as a toast. The entry page goes on with the competition open before
  // (none here), so its own "no participants" toast follows the msg.
  const std::string endpoint = screen.endpoint;
  if (kindName == "code" && (endpoint == "competitionDetail" || endpoint == "loginQrcode")) {
    auto* toast = dynamic_cast<OkToast*>(flow->harness().app->toasts().current());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), endpoint == "loginQrcode" ? QString("Busy for the test")
                                                       : LoginPage::kNoParticipants);
  }

  flow->context().settings().baseUrl = goodUrl;
  ASSERT_TRUE(standin().setFault(screen.endpoint, "none"));
  EXPECT_TRUE(screen.recovered(*this, before))
      << "no recovery; shows " << screen.shows(*this) << " on " << flow->route().toStdString();
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (std::size_t s = 0; s < screens().size(); ++s)
    for (std::size_t k = 0; k < std::size(kKinds); ++k) out.push_back({s, k});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Endpoints, FaultMatrix, ::testing::ValuesIn(allCases()),
                         [](const auto& instance) {
                           return std::string(screens()[instance.param.screen].endpoint) + "_" +
                                  kKinds[instance.param.kind].name;
                         });

}  // namespace
