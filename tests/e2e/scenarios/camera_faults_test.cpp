// Camera faults in the middle of a race, on the real camera page with the real plug-in: one
// camera on a scripted V4L2 driver (unplugged and plugged back), synthetic cameras that stall or
// lose their video link. The race goes on for the other pilots, a view keeps its last picture,
// and a tap on the view opens its camera again.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "app/managers/event_manager.h"
#include "app/models/data_model.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/untils/my_consts.h"
#include "app_flow.h"
#include "camhive/plugin/v4l2/v4l2_backend.h"
#include "camhive/v4l2/fake_v4l2.h"

namespace {

using camhive::testing::FakeEvent;
using camhive::testing::FakeNode;
using camhive::testing::FakeV4l2;

/// A YUYV picture of 1280 × 720 in one shade of grey.
std::vector<std::uint8_t> greyYuyv(std::uint8_t y) {
  std::vector<std::uint8_t> bytes(std::size_t(1280) * 720 * 2);
  for (std::size_t i = 0; i < bytes.size(); i += 4)
    bytes[i] = y, bytes[i + 1] = 128, bytes[i + 2] = y, bytes[i + 3] = 128;
  return bytes;
}

FakeNode usbCamera() {
  FakeNode node;
  node.path = "/dev/video0";
  node.card = "USB Camera";
  node.formats = {{V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}}, {}}};
  return node;
}

class CameraFaults : public ::testing::Test {
 protected:
  void openRace(e2e::AppFlow& flow) {
    DataModel::getCompetitionDetail(42, {});
    MyConsts::competitionId() = 42;
    DataModel::getCompetitionUserAll(42, {}, {});
    flow.run(200);
    MyConsts::isOnBoards() = false;
    flow.harness().navigator().pushNamed("/competitionDetailCameraPage",
                                         {-1, QVariantList{0, 1, 2}});
    flow.run(500);
    cam = flow.page<CamPage>();
    ASSERT_NE(cam, nullptr);
    flow.waitForCameras();  // the tests check which opened
    while (MyConsts::lapCount() != 1) cam->control()->lapTarget()->onTap();
    flow.key(Qt::Key_Space);
    flow.run(3900);
    ASSERT_TRUE(MyConsts::isAruco());
  }
  CameraFrameMulti* view(int i) { return cam->cameraViews()[std::size_t(i)]; }
  void cleanUp(e2e::AppFlow& flow) {
    flow.key(Qt::Key_R);
    flow.run(300);
    while (cam->lastRecordPath().isEmpty()) ASSERT_TRUE(flow.harness().scheduler.waitForPosted());
    QFile::remove(cam->lastRecordPath());
  }
  CamPage* cam = nullptr;
};

// Catches a view that goes blank (or takes the page down) when its camera is unplugged
// mid-race, other pilots whose timing stops with it, a stalled stream that freezes the page, and
// a camera that cannot be opened again by a tap once it is back.
TEST_F(CameraFaults, UnpluggedAndStalledCamerasMidRace) {
  auto driver = std::make_shared<FakeV4l2>();
  driver->addNode(usbCamera());
  e2e::AppFlow::Options options;
  options.syntheticCameras = 2;  // with the USB camera, one device per pilot
  auto unplugged = std::make_shared<std::atomic<bool>>(false);
  options.firstDevices =
      std::make_shared<camhive::V4l2Backend>(driver, [unplugged](const std::string& line) {
        if (line.find("disconnected") != std::string::npos) *unplugged = true;
      });
  e2e::AppFlow flow(options);
  ASSERT_NO_FATAL_FAILURE(openRace(flow));
  ASSERT_TRUE(view(0)->cameraOpen());
  EXPECT_EQ(view(0)->deviceIndex(), 0) << "pilot 1 on the USB camera";

  // The USB camera delivers a light grey picture, then is unplugged.
  driver->push(FakeEvent::frame(greyYuyv(200)));
  ASSERT_TRUE(driver->waitUntilIdle());
  flow.run(300);
  const QImage lastPicture = view(0)->picture();
  ASSERT_FALSE(lastPicture.isNull());
  driver->push(FakeEvent::dequeueError(ENODEV));
  for (int i = 0; i < 500 && !*unplugged; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the capture thread's report
  ASSERT_TRUE(*unplugged);

  // Synthetic camera 2 (device 2, pilot 3) stalls for ten seconds meanwhile.
  flow.stall(1, true);
  flow.run(2000);
  const long long stalledShown = view(2)->framesShown();
  const QImage stalledPicture = view(2)->picture();
  flow.run(10000);
  EXPECT_EQ(view(0)->picture(), lastPicture) << "the unplugged camera's last picture stays";
  EXPECT_FALSE(view(2)->picture().isNull());
  EXPECT_EQ(view(2)->picture(), stalledPicture) << "a stalled camera keeps its last picture";
  EXPECT_GE(view(2)->framesShown(), stalledShown) << "the page keeps polling";
  const long long detectedBefore = view(1)->framesDetected();
  flow.stall(1, false);

  // Pilot 2 races on throughout and finishes the lap; pilot 3 catches up once the stream is back.
  for (int t = 0;
       t < 90000 && !(view(1)->gateRules().finished() && view(2)->gateRules().finished());
       t += 1000)
    flow.run(1000);
  EXPECT_GT(view(1)->framesDetected(), detectedBefore);
  EXPECT_EQ(view(1)->user()->lapNum, 1);
  EXPECT_TRUE(view(2)->gateRules().finished());
  EXPECT_EQ(view(0)->user()->lapNum, 0) << "no gate seen on the USB camera's plain picture";

  // Plugged back: taps walk the device list (the synthetic cameras are held by the other views)
  // back to the USB camera, which opens again and delivers a new picture.
  for (int tap = 0; tap < 3; ++tap) {
    view(0)->onTap();
    flow.run(300);
  }
  EXPECT_EQ(view(0)->deviceIndex(), 0);
  driver->push(FakeEvent::frame(greyYuyv(60)));
  ASSERT_TRUE(driver->waitUntilIdle());
  flow.run(300);
  EXPECT_NE(view(0)->picture(), lastPicture) << "the reopened camera shows its new picture";
  EXPECT_TRUE(view(0)->cameraOpen());
  cleanUp(flow);
}

// Catches gates invented from static, or a race that stops for every pilot when one video link
// drops: with links lost for whole gate approaches, no pilot passes a gate whose approach was
// static, and pilots whose links held finish the lap.
TEST_F(CameraFaults, NoSignalApproachesMidRace) {
  // A seed where some, not all, pilots lose the link on an approach of the first lap.
  e2e::AppFlow::Options options;
  options.noSignalChance = 0.3;
  std::vector<bool> clean;
  for (options.cameraSeed = 1; options.cameraSeed < 200; ++options.cameraSeed) {
    camhive::SyntheticOptions probe;
    probe.cameras = 3;
    probe.seed = options.cameraSeed;
    probe.manualClock = true;
    probe.noSignalChance = options.noSignalChance;
    camhive::SyntheticBackend plans(probe);
    clean.clear();
    for (int c = 0; c < 3; ++c) {
      bool ok = true;
      for (int leg = 1; leg <= 6; ++leg) ok = ok && !plans.camera(c).plan().leg(leg).noSignal;
      clean.push_back(ok);
    }
    const auto n = std::count(clean.begin(), clean.end(), true);
    if (n > 0 && n < 3) break;
  }
  ASSERT_LT(options.cameraSeed, 200u);
  e2e::AppFlow flow(options);
  // Each gate sighting (the avatar moving on) with its camera's frame then. The cameras fly from
  // the moment the page opens, so the race's laps are not the flight's: a sighting belongs to the
  // leg flown through that gate around that frame.
  struct Passed {
    QString gate;
    std::int64_t frame = 0;
  };
  std::map<int, std::vector<Passed>> gates;
  auto sub = EventManager::eventBus().on<ArucoEvent>([&](const ArucoEvent& e) {
    for (int c = 0; c < 3; ++c) {
      if (!cam || !e.user || view(c)->user()->nickname != e.user->nickname) continue;
      auto& seen = gates[c];
      if (seen.empty() || seen.back().gate != e.aruco->gate)
        seen.push_back({e.aruco->gate, flow.cameras().camera(c).frameIndex()});
    }
  });
  ASSERT_NO_FATAL_FAILURE(openRace(flow));
  flow.run(60000);
  EXPECT_FALSE(gates.empty()) << "no gate passage reported at all";
  for (int c = 0; c < 3; ++c) {
    const auto& plan = flow.cameras().camera(c).plan();
    const QString pilot = view(c)->user()->nickname;
    for (const Passed& passed : gates[c]) {
      const int index = passed.gate.toInt();  // gate "n" is the n-th of a lap, gateIndex n - 1
      if (index <= 1) continue;
      // The legs are flown one after another; a sighting is reported a few frames after the
      // frame it was read in, so it may fall just past the end of its leg.
      int flying = 0;
      while (plan.leg(flying + 1).startFrame <= passed.frame) ++flying;
      std::optional<camhive::FlightLeg> leg;
      std::int64_t off = 0;
      for (int i = std::max(0, flying - 1); i <= flying + 1; ++i) {
        const camhive::FlightLeg l = plan.leg(i);
        if (l.gateIndex != index - 1) continue;
        const std::int64_t d =
            std::max<std::int64_t>({l.startFrame - passed.frame, passed.frame - l.endFrame(), 0});
        if (!leg || d < off) leg = l, off = d;
      }
      ASSERT_TRUE(leg && off <= 15) << pilot.toStdString() << " saw gate " << index << " at frame "
                                    << passed.frame << " on no leg through it";
      EXPECT_FALSE(leg->noSignal) << pilot.toStdString() << " gate " << index << " of leg "
                                  << leg->index << ", reported at frame " << passed.frame;
    }
    EXPECT_FALSE(view(c)->picture().isNull());
    if (clean[std::size_t(c)]) {
      EXPECT_EQ(view(c)->user()->lapNum, 1) << pilot.toStdString();
    }
  }
  sub.cancel();
  cleanUp(flow);
}

}  // namespace
