#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/camhive/camhive_method_channel.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/cam_rank_switcher.h"
#include "app/pages/parts/cam/cam_start_btn.h"
#include "app/pages/parts/cam/cam_time_line.h"
#include "app/pages/parts/cam/cam_track_new.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/path_animation.h"
#include "cam_fixture.h"
#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "engine/channel/messenger.h"
#include "engine/testing/fake_http_transport.h"

namespace {

using camhive::SyntheticBackend;
using camhive::SyntheticOptions;

constexpr int kLapTarget = 2;
// Legs flown to the finish: gates 1..6 per lap, then gate "1" once more.
constexpr int kLegsToFinish = 6 * kLapTarget + 1;
// A seed whose three flights keep every gate approach longer than the sound cooling and finish
// well apart (checked below), so sounds and the finish order follow from the plan alone.
constexpr std::uint64_t kSeed = 29;

QJsonObject fixtureDetail() {
  QFile file(QStringLiteral(ZV_SOURCE_DIR "/standin/fixtures/competition_42.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object().value("detail").toObject();
}

// Competition 42 raced on the real camera page by three synthetic cameras of the real plug-in on
// a real messenger; frames come only when the test steps the cameras, one per 33 ms of virtual
// time.
class WholeRaceTest : public ::testing::Test {
 protected:
  WholeRaceTest() {
    SyntheticOptions options;
    options.cameras = 3;
    options.seed = kSeed;
    options.manualClock = true;
    // Frames are stamped on the virtual clock the race clock runs on.
    options.clock = [this] { return h.scheduler.steadyNow(); };
    backend = std::make_shared<SyntheticBackend>(options);
    gatesOfPlan = options.gates;
    plugin = camhive::CamhivePlugin::registerWith(messenger, backend, [](const std::string&) {});
    CamhivePlatform::setInstance(std::make_shared<MethodChannelCamhive>(messenger));
    h.context().setHttpTransport(std::make_shared<engine::FakeHttpTransport>(h.scheduler));
    sounds = cam_testing::recordSounds(h.scheduler);

    DataModel::titleVo() = UserTitleVo::fromJson(fixtureDetail());
    MyConsts::competitionId() = 42;
    for (const char* name : {"Ace", "Bolt", "Comet"})
      DataModel::allUserslist().push_back(cam_testing::pilot(name));
    auto& bus = EventManager::eventBus();
    subs.push_back(bus.on<ArucoEvent>([this](const ArucoEvent& e) {
      auto& seen = gatesSeen[e.user->nickname];
      if (seen.empty() || seen.back() != e.aruco->gate) seen.push_back(e.aruco->gate);
    }));
    subs.push_back(bus.on<LapCountedEvent>([this](const LapCountedEvent& e) {
      laps[e.user->nickname].push_back(e.lap);
      if (e.lap == e.lapTarget) finishOrder.push_back(e.user->nickname);
    }));
  }
  // The application (and its camera views, which release their cameras through the messenger)
  // goes before the messenger and the plug-in.
  ~WholeRaceTest() override { h.app.reset(); }

  CamPage* page() { return page_; }
  const std::vector<CameraFrameMulti*>& views() { return page()->cameraViews(); }
  bool settled() {
    for (auto* v : views())
      if (v->fetchBusy() || v->convertBusy()) return false;
    return true;
  }
  // Virtual time passes in 1 ms steps; every fetch and conversion finishes before time moves on,
  // as it would on an idle machine.
  void run(int ms) {
    for (int t = 0; t < ms; ++t) {
      h.advance(1);
      while (!settled()) ASSERT_TRUE(h.scheduler.waitForPosted());
    }
    h.advance(0);
  }
  // One frame from each camera, then one frame period.
  void flyFrame() {
    for (int i = 0; i < 3; ++i) backend->step(i);
    run(33);
  }
  void openCameras() {
    while (std::any_of(views().begin(), views().end(), [](auto* v) { return !v->cameraOpen(); }))
      ASSERT_TRUE(h.scheduler.waitForPosted());
    h.advance(0);
  }
  void key(Qt::Key k) { ASSERT_TRUE(page()->onKey(k)); }

  testing_support::AppHarness h;
  engine::channel::Messenger messenger{h.scheduler};
  std::shared_ptr<SyntheticBackend> backend;
  std::shared_ptr<camhive::CamhivePlugin> plugin;
  std::vector<camhive::SyntheticGate> gatesOfPlan;
  cam_testing::SoundLog sounds;
  std::vector<engine::Handle> subs;
  std::map<QString, std::vector<QString>> gatesSeen;
  std::map<QString, std::vector<int>> laps;
  std::vector<QString> finishOrder;
  CamPage* page_ = nullptr;  // stays beneath the route FINISH opens
};

// Catches a fixture whose track and the synthetic gates disagree: gates "1".."6" carry markers
// 67, 21, 20, 57, 51, 73 in the gate table, and the track has a point for each and one for the
// lap's end.
TEST_F(WholeRaceTest, TrackAndSyntheticGatesAgree) {
  const auto& points = DataModel::titleVo()->trackPoints;
  ASSERT_EQ(points.size(), gatesOfPlan.size() + 1);
  EXPECT_EQ(points.front(), 0.0);
  EXPECT_EQ(points.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
  const int markers[] = {67, 21, 20, 57, 51, 73};
  for (std::size_t i = 0; i < gatesOfPlan.size(); ++i) {
    EXPECT_EQ(gatesOfPlan[i].markerId, markers[i]);
    const auto aruco = DataModel::getArucoVoById(gatesOfPlan[i].markerId);
    ASSERT_TRUE(aruco);
    EXPECT_EQ(aruco->gate.toStdString(), gatesOfPlan[i].name);
    EXPECT_EQ(aruco->gate, QString::number(int(i) + 1));
  }
}

// Catches anything on the way from a camera to the ranking: a gate missed or counted twice, a lap
// lost or doubled, a finish without its sound, a finished pilot dropped from the top of the
// ranking, avatars resting anywhere but the start, a race record missing a lap, and a RESTART that
// leaves anything of the race behind.
TEST_F(WholeRaceTest, ThreeCamerasRaceTwoLapsAsThePlanSays) {
  // The plan: every approach outlasts the 2 s sound cooling; the finishes are over 2 s apart.
  std::vector<std::pair<std::int64_t, QString>> finishFrames;
  std::int64_t lastFrame = 0;
  const QString names[] = {"Ace", "Bolt", "Comet"};
  for (int i = 0; i < 3; ++i) {
    const auto& plan = backend->camera(i).plan();
    for (int k = 1; k <= kLegsToFinish; ++k)
      ASSERT_GT(plan.leg(k).startFrame - plan.leg(k - 1).startFrame, 2.3 * 30) << i << " " << k;
    finishFrames.emplace_back(plan.leg(kLegsToFinish - 1).startFrame, names[i]);
    lastFrame = std::max(lastFrame, plan.leg(kLegsToFinish).startFrame);
  }
  std::sort(finishFrames.begin(), finishFrames.end());
  for (std::size_t i = 1; i < finishFrames.size(); ++i)
    ASSERT_GT(finishFrames[i].first - finishFrames[i - 1].first, 2 * 30) << "finishes too close";

  h.navigator().pushNamed("/competitionDetailCameraPage", {-1, QVariantList{0, 1, 2}});
  page_ = static_cast<CamPage*>(h.navigator().currentPage());
  h.advance(0);
  openCameras();
  auto* control = page()->control();
  for (int i = 0; i < 8; ++i) control->lapTarget()->onTap();  // 3 → 9 → 1 → 2
  ASSERT_EQ(MyConsts::lapCount(), kLapTarget);

  key(Qt::Key_Space);  // START: the countdown, detection on
  run(3900);
  ASSERT_EQ(control->timeLine()->text().left(5), "00:00");
  for (std::int64_t f = 0; f <= lastFrame + 30; ++f) flyFrame();
  run(1000);

  const std::vector<QString> lapGates = {"1", "2", "3", "4", "5", "6"};
  std::vector<QString> expectedGates;
  for (int lap = 0; lap < kLapTarget; ++lap)
    expectedGates.insert(expectedGates.end(), lapGates.begin(), lapGates.end());
  expectedGates.push_back("1");
  for (const QString& name : names) {
    EXPECT_EQ(gatesSeen[name], expectedGates) << name.toStdString();
    EXPECT_EQ(laps[name], (std::vector<int>{1, 2})) << name.toStdString();
  }
  for (auto* view : views()) {
    EXPECT_TRUE(view->gateRules().finished());
    EXPECT_EQ(view->user()->lapNum, kLapTarget) << "the finish keeps the pilot's laps";
  }
  EXPECT_EQ(std::count(sounds->begin(), sounds->end(), "FristMarker"), 3);
  EXPECT_EQ(std::count(sounds->begin(), sounds->end(), "Marker"), 3 * (6 * kLapTarget - 1));
  EXPECT_EQ(std::count(sounds->begin(), sounds->end(), "CompleteSound"), 3);

  std::vector<QString> planOrder;
  for (const auto& [frame, name] : finishFrames) planOrder.push_back(name);
  EXPECT_EQ(finishOrder, planOrder);
  std::vector<int> places = control->rankSwitcher()->rankOrder();
  for (int place = 1; place <= 3; ++place) {
    const int lane = int(std::find(places.begin(), places.end(), place) - places.begin());
    ASSERT_LT(lane, 3);
    EXPECT_EQ(names[lane], planOrder[std::size_t(place - 1)]) << "place " << place;
  }

  const QPointF start = page()->track()->scaledPath().pointAtPercent(0) - QPointF(28, 28);
  for (auto* anim : page()->track()->animations()) {
    EXPECT_EQ(anim->value(), 0);
    EXPECT_EQ(anim->laps(), kLapTarget);
    EXPECT_EQ(*anim->avatarPos(), start);
  }

  key(Qt::Key_R);  // RESTART while racing: the record is saved
  run(1000);
  while (page()->lastRecordPath().isEmpty()) ASSERT_TRUE(h.scheduler.waitForPosted());
  QFile csv(page()->lastRecordPath());
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
  // Per pilot the holeshot (lap 0, timed from the start), then each lap.
  ASSERT_EQ(lines.size(), 1 + 3 * (1 + kLapTarget));
  EXPECT_EQ(lines[0], "competition,group,pilot,lap,lap_time_s,total_s,crossing_s,flag");
  for (const QString& name : names) {
    double sum = 0;
    int lap = -1;
    for (const QString& line : lines.mid(1)) {
      const QStringList f = line.split(',');
      if (f[2] != name) continue;
      EXPECT_EQ(f[0], "42");
      EXPECT_EQ(f[1], "-1");
      EXPECT_EQ(f[3].toInt(), ++lap);
      sum += f[4].toDouble();
      EXPECT_NEAR(sum, f[5].toDouble(), 0.0015);
      EXPECT_NEAR(f[6].toDouble(), f[5].toDouble(), 0.0006);
      EXPECT_EQ(f[7], "") << "every lap read at the line";
      if (lap > 0) {
        EXPECT_GT(f[4].toDouble(), 10) << "a lap of this track takes over 10 s";
      }
    }
    EXPECT_EQ(lap, kLapTarget) << name.toStdString();
  }
  csv.close();
  QFile::remove(page()->lastRecordPath());

  for (auto* view : views()) {
    EXPECT_EQ(view->user()->lapNum, 0);
    EXPECT_EQ(view->user()->raceTime, 0);
  }
  for (auto* anim : page()->track()->animations()) {
    EXPECT_EQ(anim->value(), 0);
    EXPECT_EQ(anim->currentIndex(), 0);
  }
  EXPECT_EQ(control->timeLine()->text(), "00:00:000");
  EXPECT_EQ(control->startButton()->label(), "START");
  EXPECT_FALSE(MyConsts::isAruco());
  EXPECT_EQ(control->rankSwitcher()->rankOrder(), (std::vector<int>{1, 2, 3}));

  key(Qt::Key_F);  // FINISH: back to the boards, cameras released
  h.advance(100);
  EXPECT_TRUE(MyConsts::isOnBoards());
  for (auto* view : views()) EXPECT_TRUE(view->closed());
}

// Catches lap 1 counted from the race start for a pilot already on the course when the race
// starts, as at the venue where the cameras stream from the moment the page opens: the first
// start/finish passage after the start is the holeshot, so lap 1 is a whole lap, line to line.
TEST_F(WholeRaceTest, PilotsFlyingBeforeTheStartGetAWholeFirstLap) {
  h.navigator().pushNamed("/competitionDetailCameraPage", {-1, QVariantList{0, 1, 2}});
  page_ = static_cast<CamPage*>(h.navigator().currentPage());
  h.advance(0);
  openCameras();
  struct Lap1 {
    engine::SteadyTime crossing{0};  // capture-clock instant of the passage that ended it
    LapRecord record;
  };
  std::map<QString, Lap1> lap1;
  struct Listening {
    engine::Handle handle;
    ~Listening() { handle.cancel(); }  // before `lap1` goes
  } listening{EventManager::eventBus().on<GatePassageEvent>([&](const GatePassageEvent& e) {
    for (const LapRecord& lap : e.outcome.laps)
      if (lap.lap == 1) lap1[e.user->nickname] = Lap1{e.passage.crossing, lap};
  })};

  // The pilots fly for 5 s while the operator gets ready, then on through the countdown until
  // each has a lap 1 (40 s at most).
  const engine::SteadyTime streamStart = h.scheduler.steadyNow();
  int flown = 0;
  for (; flown < 150; ++flown) flyFrame();
  key(Qt::Key_Space);
  for (; flown < 150 + 40 * 30 && lap1.size() < 3; ++flown) flyFrame();
  run(1000);

  const QString names[] = {"Ace", "Bolt", "Comet"};
  for (int i = 0; i < 3; ++i) {
    const QString& name = names[i];
    ASSERT_TRUE(lap1.count(name)) << name.toStdString();
    const Lap1& got = lap1[name];
    // The true start/finish crossings of this camera's flight, in capture-clock time.
    const auto& plan = backend->camera(i).plan();
    std::vector<engine::SteadyTime> lines;
    for (const auto& leg : plan.crossedBefore(double(flown)))
      if (leg.gateIndex == 0)
        lines.push_back(streamStart +
                        engine::fromSeconds(camhive::FlightPlan::crossingFrame(leg) / 30.0));
    ASSERT_GE(lines.size(), 2u);
    // The passage that ended lap 1 is one of them; lap 1 began at the one before.
    std::size_t end = 1;
    for (std::size_t k = 1; k < lines.size(); ++k)
      if (std::abs(engine::toSeconds(lines[k] - got.crossing)) <
          std::abs(engine::toSeconds(lines[end] - got.crossing)))
        end = k;
    const double error = engine::toSeconds(got.record.lapTime - (lines[end] - lines[end - 1]));
    EXPECT_LT(std::abs(error), 0.034)
        << name.toStdString() << ": lap 1 of " << engine::toSeconds(got.record.lapTime) << " s";
    EXPECT_EQ(got.record.flag, LapFlag::none) << name.toStdString();
  }
}

}  // namespace
