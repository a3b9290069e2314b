// The operator's whole road through the application, end to end under virtual time: the real
// screens and route table, the stand-in service's answers in-process, the real camera plug-in
// with three synthetic cameras. Each scenario checks the routes taken and what every screen shows
// on the way.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <map>
#include <set>

#include "app/managers/event_manager.h"
#include "app/models/data_model.h"
#include "app/pages/cam_page.h"
#include "app/pages/competition_detail_page.h"
#include "app/pages/competition_page01.h"
#include "app/pages/competition_page02.h"
#include "app/pages/competition_page03.h"
#include "app/pages/login_page.h"
#include "app/pages/main_page.h"
#include "app/pages/parts/all_user_show_line.h"
#include "app/pages/parts/big_user_rect.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/cam_rank_switcher.h"
#include "app/pages/parts/cam/cam_start_btn.h"
#include "app/pages/parts/cam/cam_time_line.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/matchParts/match_bracket.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/pages/parts/top_user_show_line.h"
#include "app/pages/user_qrcode_login_page.h"
#include "app/untils/my_consts.h"
#include "app_flow.h"
#include "image_catalog.h"

namespace {

using Routes = std::vector<QString>;

std::string nicknameOf(const standin::Competition& c, const std::string& uids) {
  const nlohmann::json* p = c.participant(uids);
  return p ? (*p)["nickname"].get<std::string>() : std::string();
}

class WholeFlows : public ::testing::Test {
 protected:
  e2e::AppFlow flow;
  testing_support::AppHarness& h = flow.harness();

  const standin::Competition& fixture(int id) {
    const auto* c = flow.service().service().fixtures().byId(id);
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // Nicknames of the fixture's participants in the service's order.
  std::vector<std::string> participants(int id) {
    std::vector<std::string> out;
    for (const auto& p : fixture(id).participants) out.push_back(p["nickname"].get<std::string>());
    return out;
  }
  // Nicknames the all-participants board shows, in list order.
  std::vector<std::string> shownOnMain() {
    std::map<int, std::string> byPosition;
    for (auto* row : flow.page<MainPage>()->board()->rows())
      if (row->showsParticipant())
        byPosition[row->position()] = row->userVo()->nickname.toStdString();
    std::vector<std::string> out;
    for (const auto& [position, name] : byPosition) out.push_back(name);
    return out;
  }
  // The login screen: QR code shown, the phone confirms on the third poll, the entry page opens.
  void logIn() {
    h.app->start();
    flow.run(1500);
    auto* login = flow.page<UserQrcodeLoginPage>();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->qrcode().contains("/images/qrcode/")) << login->qrcode().toStdString();
    EXPECT_TRUE(login->isPolling());
    ASSERT_TRUE(flow.runUntil("/login", 10000));
    flow.run(1500);  // the entry page's fade-in
    EXPECT_EQ(h.context().dialogs().topContent(), nullptr) << "no update dialog for 0.9.0";
  }
  void enterCode(const QString& code) {
    flow.typeAndEnter(code);
    ASSERT_TRUE(flow.runUntil("/main", 3000)) << flow.route().toStdString();
    flow.run(1000);  // the rows' entrance
  }
  QString routesText() {
    QStringList out;
    for (const auto& r : flow.routeLog()) out << r;
    return out.join(" ");
  }
};

// Catches a break anywhere on the camera-timed road: the login that never leads on, a code that
// opens nothing or the wrong competition, a board that shows other participants than the service
// sent or never pages or hands over, a bracket without the final's pilots, a group tap that does
// not reach the camera page, a race whose laps or ranking go wrong, and a FINISH that does not
// lead back to the bracket.
TEST_F(WholeFlows, CameraTimedCompetitionFromLoginToRaceAndBack) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_NO_FATAL_FAILURE(enterCode("42"));
  ASSERT_TRUE(DataModel::titleVo());
  EXPECT_EQ(DataModel::titleVo()->name.toStdString(),
            fixture(42).detail["name"].get<std::string>());
  EXPECT_TRUE(MyConsts::isFpvType());
  const auto all = participants(42);
  ASSERT_EQ(all.size(), 45u);
  EXPECT_EQ(shownOnMain(), std::vector<std::string>(all.begin(), all.begin() + 27));
  EXPECT_EQ(flow.page<MainPage>()->board()->maxPage(), 2);

  // Second page after 15 s (its rows turn one after another), then after another 15 s the top
  // board through "/video".
  flow.run(17000);
  EXPECT_EQ(flow.page<MainPage>()->board()->currentPage(), 1);
  EXPECT_EQ(shownOnMain(), std::vector<std::string>(all.begin() + 27, all.end()));
  ASSERT_TRUE(flow.runUntil("/topPage", 30000)) << routesText().toStdString();
  flow.run(1500);
  std::vector<std::string> top, expectedTop;
  for (auto* row : flow.page<CompetitionPage02>()->rows())
    if (row->userVo()) top.push_back(row->userVo()->nickname.toStdString());
  for (const auto& entry : fixture(42).top)
    if (expectedTop.size() < 27) expectedTop.push_back(nicknameOf(fixture(42), entry["uids"]));
  EXPECT_EQ(top, expectedTop);

  // The top board hands back after 15 s; key 3 opens the bracket through "/video02".
  ASSERT_TRUE(flow.runUntil("/main", 30000)) << routesText().toStdString();
  flow.run(1000);
  flow.key(Qt::Key_3);
  ASSERT_TRUE(flow.runUntil("/finalMatch", 10000)) << routesText().toStdString();
  flow.run(1500);
  auto* bracket = flow.page<CompetitionPage03>()->bracket();
  std::vector<std::string> finalists;
  for (const auto& slot : fixture(42).stages.back().heats.front())
    finalists.push_back(nicknameOf(fixture(42), slot.uids));
  ASSERT_EQ(finalists.size(), 3u);
  std::set<std::string> shown;
  for (auto* cell : bracket->cells())
    if (cell->shownUser()) shown.insert(cell->shownUser()->nickname.toStdString());
  for (const auto& name : finalists) {
    EXPECT_TRUE(shown.count(name)) << name << " not in the tree";
  }
  std::sort(finalists.begin(), finalists.end());

  // A tap on the final opens its three pilots on the camera page.
  const MatchBracket::GroupArea final = bracket->groupAreas().back();
  ASSERT_EQ(final.code, 6);
  h.tap(bracket->mapToScene(final.rect.center()));
  ASSERT_TRUE(flow.runUntil("/competitionDetailCameraPage", 10000)) << routesText().toStdString();
  auto* cam = flow.page<CamPage>();
  std::vector<std::string> pilots;
  for (const auto& u : cam->userVos()) pilots.push_back(u ? u->nickname.toStdString() : "");
  std::sort(pilots.begin(), pilots.end());
  EXPECT_EQ(pilots, finalists);
  flow.run(500);
  ASSERT_TRUE(flow.waitForCameras());

  // Every start/finish passage in race time, per pilot: one physical passage is one event.
  std::map<std::string, std::vector<PassageOutcome::Kind>> lineKinds;
  std::map<std::string, std::vector<double>> lineCrossings;
  const engine::Handle passages =
      EventManager::eventBus().on<GatePassageEvent>([&](const GatePassageEvent& e) {
        if (e.passage.gate != "1" || !e.raceTime) return;
        const std::string name = e.user->nickname.toStdString();
        lineKinds[name].push_back(e.outcome.kind);
        lineCrossings[name].push_back(double(e.raceTime->count()) / 1e9);
      });

  // One lap: 3 → … → 9 → 1; START, the 3 s countdown, then every pilot flies the lap.
  for (int i = 0; i < 7; ++i) cam->control()->lapTarget()->onTap();
  ASSERT_EQ(MyConsts::lapCount(), 1);
  flow.key(Qt::Key_Space);
  flow.run(3900);
  EXPECT_TRUE(MyConsts::isAruco());
  for (int t = 0; t < 90000; t += 1000) {
    const auto& views = cam->cameraViews();
    if (std::all_of(views.begin(), views.end(), [](auto* v) { return v->gateRules().finished(); }))
      break;
    flow.run(1000);
  }
  for (auto* view : cam->cameraViews()) {
    EXPECT_TRUE(view->gateRules().finished()) << view->user()->nickname.toStdString();
    EXPECT_EQ(view->user()->lapNum, 1);
    EXPECT_GT(view->framesDetected(), 0);
    EXPECT_FALSE(view->picture().isNull()) << "the view shows its camera";
  }
  std::vector<int> places = cam->control()->rankSwitcher()->rankOrder();
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, (std::vector<int>{1, 2, 3}));
  EXPECT_NE(cam->control()->timeLine()->text(), "00:00:000");
  // The frames reach the views later and later after their capture (the cameras are stepped
  // every 40 ms for 30 fps): a passage still in view must not be broken up by the views' flush.
  using Kind = PassageOutcome::Kind;
  for (const auto& name : finalists) {
    // The holeshot read, or estimated from the gates before the first line read.
    const auto& kinds = lineKinds[name];
    EXPECT_TRUE(kinds == std::vector<Kind>({Kind::holeshot, Kind::finished}) ||
                kinds == std::vector<Kind>({Kind::finished}))
        << name << ": " << kinds.size() << " start/finish passages";
    EXPECT_TRUE(std::is_sorted(lineCrossings[name].begin(), lineCrossings[name].end())) << name;
  }

  // FINISH is refused while the race stands; RESTART ends it (and saves its record), then FINISH
  // leads back through "/video03" to the bracket.
  flow.key(Qt::Key_F);
  flow.run(200);
  EXPECT_EQ(flow.route(), "/competitionDetailCameraPage");
  flow.key(Qt::Key_R);
  flow.run(500);
  while (cam->lastRecordPath().isEmpty()) ASSERT_TRUE(h.scheduler.waitForPosted());
  // The race record: per pilot the holeshot (lap 0, its time from the start) and one lap of a
  // time of its own, unflagged.
  QFile csv(cam->lastRecordPath());
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
  csv.close();
  ASSERT_EQ(rows.size(), 1 + 2 * 3) << rows.join('\n').toStdString();
  for (const QString& row : rows.mid(1)) {
    const QStringList cells = row.split(',');
    ASSERT_EQ(cells.size(), 8) << row.toStdString();
    bool number = false;
    const double lapTime = cells[4].toDouble(&number);
    EXPECT_TRUE(number) << row.toStdString();
    if (cells[3] == "0") {
      EXPECT_GE(lapTime, 0) << row.toStdString();
      continue;
    }
    EXPECT_EQ(cells[3], "1") << row.toStdString();
    EXPECT_GT(lapTime, 0) << row.toStdString();
    EXPECT_TRUE(cells[7].isEmpty()) << row.toStdString();
  }
  QFile::remove(cam->lastRecordPath());
  flow.key(Qt::Key_F);
  ASSERT_TRUE(flow.runUntil("/finalMatch", 10000)) << routesText().toStdString();
  EXPECT_TRUE(MyConsts::isOnBoards());
  const Routes expected = {"/userLogin",
                           "/login",
                           "/main",
                           "/video",
                           "/topPage",
                           "/video",
                           "/main",
                           "/video02",
                           "/finalMatch",
                           "/video03",
                           "/competitionDetailCameraPage",
                           "/video03",
                           "/finalMatch"};
  EXPECT_EQ(flow.routeLog(), expected) << routesText().toStdString();
}

// Catches the road of a competition timed without cameras going astray: a row tap that opens the
// camera page (or nothing), a detail page showing other pilots than the row's group, and a back
// button that does not return to the all-participants board.
TEST_F(WholeFlows, CompetitionWithoutCamerasThroughTheDetailPage) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  ASSERT_NO_FATAL_FAILURE(enterCode("583104"));
  EXPECT_EQ(MyConsts::competitionId(), 1057);
  EXPECT_FALSE(MyConsts::isFpvType());
  const auto all = participants(1057);
  EXPECT_EQ(shownOnMain(), std::vector<std::string>(all.begin(), all.begin() + 27));

  // A tap on the fifth row opens its group of three on the detail page.
  auto* board = flow.page<MainPage>()->board();
  AllUserShowLine* row = board->rows()[4];
  h.tap(row->mapToScene(row->boundingRect().center()));
  ASSERT_TRUE(flow.runUntil("/CompetitionDetailPage", 6000)) << routesText().toStdString();
  flow.run(1000);
  auto* detail = flow.page<CompetitionDetailPage>();
  EXPECT_EQ(detail->groupCode(), -1);
  ASSERT_EQ(detail->members(), (std::vector<int>{3, 4, 5}));
  ASSERT_EQ(detail->cards().size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(detail->cards()[k]->participant());
    EXPECT_EQ(detail->cards()[k]->participant()->nickname.toStdString(), all[3 + k]);
  }

  h.tap(detail->mapToScene(detail->backButtonRect().center()));
  ASSERT_TRUE(flow.runUntil("/main", 6000)) << routesText().toStdString();
  EXPECT_TRUE(MyConsts::isOnBoards());
  const Routes expected = {"/userLogin", "/login", "/main", "/video03", "/CompetitionDetailPage",
                           "/video03",   "/main"};
  EXPECT_EQ(flow.routeLog(), expected) << routesText().toStdString();
}

// Catches a scanned competition card that opens nothing or another competition: the stand-in's
// card text for competition 1057 held up to the scan page opens its boards.
TEST_F(WholeFlows, EntryByScannedCard) {
  ASSERT_NO_FATAL_FAILURE(logIn());
  auto* entry = flow.page<LoginPage>();
  h.tap(entry->mapToScene(entry->scanButtonRect().center()));
  ASSERT_TRUE(flow.runUntil("/scanPage", 3000)) << routesText().toStdString();
  flow.run(800);
  ASSERT_NE(flow.scanner(), nullptr);
  flow.scanner()->show(QString::fromStdString(standin::competitionCardText(1057)));
  ASSERT_TRUE(flow.runUntil("/main", 3000)) << routesText().toStdString();
  flow.run(1000);
  EXPECT_EQ(MyConsts::competitionId(), 1057);
  const auto all = participants(1057);
  EXPECT_EQ(shownOnMain(), std::vector<std::string>(all.begin(), all.begin() + 27));
  EXPECT_EQ(flow.routeLog(), (Routes{"/userLogin", "/login", "/scanPage", "/main"}));
}

}  // namespace
