#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

#include "app/pages/parts/cam/cam_rank_switcher.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/timing_overlay_item.h"
#include "cam_fixture.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"

namespace {

using cam_testing::FakeCamhive;
using cam_testing::greyFrame;
using cam_testing::pilot;

// A 640 × 480 BGR frame showing marker `id` (DICT_4X4_100) large in its middle.
CamhiveFrame markerFrame(int id) {
  cv::Mat gray(480, 640, CV_8UC1, cv::Scalar(200));
  cv::Mat marker;
  cv::aruco::drawMarker(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100), id, 180,
                        marker);
  marker.copyTo(gray(cv::Rect(230, 150, 180, 180)));
  cv::Mat bgr;
  cv::cvtColor(gray, bgr, cv::COLOR_GRAY2BGR);
  CamhiveFrame f;
  f.width = 640;
  f.height = 480;
  f.rgbData.assign(bgr.data, bgr.data + bgr.total() * 3);
  return f;
}

// One camera view on a scripted plug-in, under virtual time; the vision work runs on the view's
// real worker thread.
class CameraFrameMultiTest : public ::testing::Test {
 protected:
  CameraFrameMultiTest() {
    CamhivePlatform::setInstance(fake);
    sub = EventManager::eventBus().on<ArucoEvent>(
        [this](const ArucoEvent& e) { gates.push_back(e.aruco->gate); });
  }
  std::unique_ptr<CameraFrameMulti> makeView(std::shared_ptr<UserVo> user) {
    auto view = std::make_unique<CameraFrameMulti>(h.kit(), 0, std::move(user));
    h.advance(0);  // device list and open answered
    h.advance(0);
    return view;
  }
  // Virtual time passes; every frame handed to the worker comes back before it returns.
  void run(CameraFrameMulti& view, int ms) {
    for (int t = 0; t < ms; t += 1) {
      h.advance(1);
      while (view.convertBusy()) h.scheduler.waitForPosted();
    }
    h.advance(0);
  }

  testing_support::AppHarness h;
  std::shared_ptr<FakeCamhive> fake = std::make_shared<FakeCamhive>(h.scheduler);
  engine::Handle sub;
  std::vector<QString> gates;
};

// Catches a view without a pilot that opens a camera or subscribes, and a wrong light frame.
TEST_F(CameraFrameMultiTest, NoPilotShowsDecorationOnly) {
  auto view = makeView(nullptr);
  h.advance(500);
  EXPECT_TRUE(fake->opens.empty());
  EXPECT_EQ(fake->captures, 0);
  EXPECT_FALSE(view->loopRunning());
  const std::pair<int, const char*> lights[] = {
      {0, "light1"}, {1, "light2"}, {2, "light3"}, {3, "light1"}, {-1, "light1"}};
  for (auto [index, name] : lights)
    EXPECT_TRUE(CameraFrameMulti::lightFrame(index).contains(name)) << index;
}

// Catches a frame read at a fixed 640 × 480 whatever the reply says, and a frame whose byte count
// does not match its size being read at all (it is dropped with the "Error: " label).
TEST_F(CameraFrameMultiTest, ReadsTheReplySizeAndDropsShortFrames) {
  fake->frames = {greyFrame(320, 240)};
  auto view = makeView(pilot("Ace"));
  run(*view, 100);
  ASSERT_GT(view->framesShown(), 0);
  EXPECT_EQ(view->picture().size(), QSize(320, 240));

  const auto shown = view->framesShown();
  fake->frames = {greyFrame(640, 480, 320 * 240 * 3)};
  testing::internal::CaptureStdout();
  run(*view, 100);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(view->framesShown(), shown);
  EXPECT_NE(out.find("Error: "), std::string::npos);
  EXPECT_EQ(view->picture().size(), QSize(320, 240)) << "the previous picture stays";
}

// Catches a re-open after a tap that adds a second polling loop (twice the fetches), and device
// cycling other than 0 → 1 → 2 → 0.
TEST_F(CameraFrameMultiTest, TapCyclesDevicesWithOneLoop) {
  fake->frames = {greyFrame(64, 48)};
  auto view = makeView(pilot("Ace"));
  for (int expected : {1, 2, 0}) {
    view->onTap();
    h.advance(0);
    h.advance(0);
    EXPECT_EQ(view->deviceIndex(), expected);
    EXPECT_EQ(fake->opens.back(), std::make_pair(0, expected));
  }
  const int before = fake->captures;
  run(*view, 330);
  EXPECT_EQ(fake->captures - before, 10);
}

// Catches a closed view that keeps fetching, shows a frame still in flight, or releases its camera
// twice (the finish control and then the page closing).
TEST_F(CameraFrameMultiTest, CloseEndsEverything) {
  fake->frames = {greyFrame(64, 48)};
  auto view = makeView(pilot("Ace"));
  run(*view, 100);
  view->onCamControl(ControlType::finish);
  const int captures = fake->captures;
  const auto shown = view->framesShown();
  run(*view, 500);
  view->close();
  h.advance(10);
  EXPECT_EQ(fake->captures, captures);
  EXPECT_EQ(view->framesShown(), shown);
  EXPECT_EQ(fake->releases, std::vector<int>{0});
  EXPECT_FALSE(view->cameraOpen());
  EXPECT_TRUE(view->picture().isNull());
}

// Catches detection that runs while timing is off, or gates that are not read from the picture.
TEST_F(CameraFrameMultiTest, DetectsGatesOnlyWhileTimingIsOn) {
  fake->frames = {markerFrame(57)};
  auto view = makeView(pilot("Ace"));
  run(*view, 200);
  EXPECT_GT(view->framesShown(), 0);
  EXPECT_TRUE(gates.empty());
  MyConsts::isAruco() = true;
  run(*view, 200);
  EXPECT_TRUE(gates.empty()) << "the passage lasts while the marker is in view";
  fake->frames = {cam_testing::greyFrame(640, 480)};  // the camera has passed the gate
  run(*view, 400);
  ASSERT_EQ(gates.size(), 1u) << "one passage, however many frames showed it";
  EXPECT_EQ(gates.front(), "4");
  EXPECT_EQ(view->gateRules().lastGate(), QString("4"));
}

// Catches frames the camera captured but the view never fetched going uncounted, and a frame
// fetched twice (polled faster than the camera delivers) read twice.
TEST_F(CameraFrameMultiTest, CountsFramesNeverFetchedAndReadsEachFrameOnce) {
  auto numbered = [](std::int64_t n) {
    CamhiveFrame f = cam_testing::greyFrame(640, 480);
    f.sequence = n;
    f.captureTimeNs = 3'600'000'000'000 + n * 33'333'333;
    return f;
  };
  fake->frames = {numbered(0), numbered(1), numbered(1), numbered(5), numbered(6)};
  auto view = makeView(pilot("Ace"));
  run(*view, 400);
  EXPECT_EQ(view->framesShown(), 4);
  EXPECT_EQ(view->framesRepeated(), 1 + (fake->captures - 5)) << "the last frame stays served";
  EXPECT_EQ(view->framesMissed(), 3) << "frames 2, 3 and 4";
}

// A live 30 fps camera on the scheduler's clock: frame n is captured at `first` + n periods plus
// `clockOffset` (another clock when non-zero) and can be fetched `ready` after its capture until
// the next one replaces it; none before the first.
// Records, for each frame, how long after its capture it was first fetched.
struct LiveCamera {
  static constexpr std::int64_t kPeriodNs = 33'333'333;
  LiveCamera(engine::Scheduler& s, engine::SteadyTime firstCapture)
      : scheduler(s), first(firstCapture) {}
  engine::Scheduler& scheduler;
  engine::SteadyTime first;
  std::chrono::nanoseconds ready{std::chrono::milliseconds(1)};
  std::chrono::nanoseconds clockOffset{0};
  std::map<std::int64_t, double> firstFetchMs;  // frame number: capture to first fetch

  std::optional<CamhiveFrame> operator()() {
    const auto since = scheduler.steadyNow() - first - ready;
    if (since < std::chrono::nanoseconds(0)) return std::nullopt;
    const std::int64_t n = since.count() / kPeriodNs;
    const engine::SteadyTime captured = first + std::chrono::nanoseconds(n * kPeriodNs);
    firstFetchMs.emplace(n, double((scheduler.steadyNow() - captured).count()) / 1e6);
    CamhiveFrame f = cam_testing::greyFrame(64, 48);
    f.sequence = n;
    f.captureTimeNs = (captured + clockOffset).count();
    return f;
  }
};

// Catches fetching on a fixed 33 ms cycle that drifts against a 30 fps camera (frames fetched up
// to a period after their capture, some never), and a pace that fetches far more often than the
// camera delivers, also when its frames come several milliseconds after their capture instants.
// The camera starts out of phase with the view's cycle.
TEST_F(CameraFrameMultiTest, FetchesEachFrameSoonAfterTheCameraDeliversIt) {
  for (const int readyMs : {1, 8}) {
    auto camera = std::make_shared<LiveCamera>(
        h.scheduler, h.scheduler.steadyNow() + std::chrono::milliseconds(17));
    camera->ready = std::chrono::milliseconds(readyMs);
    fake->live = [camera] { return (*camera)(); };
    const int captures = fake->captures;
    auto view = makeView(pilot("Ace"));
    run(*view, 3000);
    ASSERT_GT(camera->firstFetchMs.size(), 80u) << readyMs;
    int late = 0;
    for (const auto& [n, ms] : camera->firstFetchMs) {
      // The pace is learnt from the first frames.
      if (n < 10) continue;
      if (ms > readyMs + double(CameraFrameMulti::kFetchAgain.count()) + 1) ++late;
    }
    EXPECT_EQ(late, 0) << readyMs << " ms: frames fetched late after their capture";
    EXPECT_LE(view->framesMissed(), 2) << readyMs << " ms: frames skipped after the first";
    EXPECT_LE(fake->captures - captures, int(camera->firstFetchMs.size()) * 3 / 2)
        << readyMs << " ms: fetches per frame delivered";
    view->close();
    h.advance(10);
  }
}

// Catches pacing on capture instants of another clock that runs ahead of the view's: the next
// fetch would be planned a period after a capture hours away, and the view would stall. Such a
// camera is fetched on the fixed cycle.
TEST_F(CameraFrameMultiTest, FetchesOnTheFixedCycleWhenCaptureInstantsAreOnAnotherClock) {
  auto camera = std::make_shared<LiveCamera>(h.scheduler, h.scheduler.steadyNow());
  camera->clockOffset = std::chrono::hours(5);
  fake->live = [camera] { return (*camera)(); };
  auto view = makeView(pilot("Ace"));
  run(*view, 500);
  const int before = fake->captures;
  run(*view, 330);
  EXPECT_EQ(fake->captures - before, 10);
  EXPECT_GE(view->framesShown(), 20);
}

// Catches a camera that opens after its view went and is never given back.
TEST_F(CameraFrameMultiTest, CameraOpenedAfterTheViewWentIsReleased) {
  auto view = std::make_unique<CameraFrameMulti>(h.kit(), 0, pilot("Ace"));
  h.advance(0);  // device list answered, open asked
  view.reset();
  h.advance(0);
  h.advance(0);
  EXPECT_EQ(fake->releases, std::vector<int>{0});
}

// Catches a camera that opened after its view closed being given back by number (or by another
// request's token): a newer view that has just opened the same number would lose its camera.
TEST_F(CameraFrameMultiTest, ALateOpenReleasesOnlyItsOwnOpen) {
  fake->holdOpenReplies = true;
  fake->frames = {greyFrame(64, 48)};
  auto old = std::make_unique<CameraFrameMulti>(h.kit(), 0, pilot("Ace"));
  h.advance(0);  // device list answered, open asked; its reply is late
  ASSERT_EQ(fake->openTokens.size(), 1u);
  old.reset();
  auto fresh = std::make_unique<CameraFrameMulti>(h.kit(), 0, pilot("Ace"));
  h.advance(0);
  ASSERT_EQ(fake->openTokens.size(), 2u);
  const std::uint64_t oldToken = fake->openTokens[0], freshToken = fake->openTokens[1];
  EXPECT_NE(oldToken, freshToken);
  EXPECT_EQ(fake->holders[0], freshToken) << "the newer open holds the camera";

  fake->sendHeldReplies();  // the old view's reply first, then the new one's
  h.advance(0);
  h.advance(0);
  EXPECT_EQ(fake->taggedReleaseCalls, (std::vector<std::pair<int, std::uint64_t>>{{0, oldToken}}));
  EXPECT_TRUE(fake->releases.empty()) << "the newer view's camera was let go";
  EXPECT_EQ(fake->holders[0], freshToken);
  EXPECT_TRUE(fresh->cameraOpen());
  run(*fresh, 100);
  EXPECT_GT(fresh->framesShown(), 0);

  fresh->close();
  h.advance(10);
  EXPECT_EQ(fake->taggedReleaseCalls.back(), (std::pair<int, std::uint64_t>{0, freshToken}));
  EXPECT_EQ(fake->releases, std::vector<int>{0});
  EXPECT_TRUE(fake->holders.empty());
}

// Catches per-frame lines (each frame handed to the detector, each bad frame, the ranking twice a
// second) reaching the day's log file, which would grow by tens of megabytes an hour, while the
// file still takes the view's ordinary lines.
TEST_F(CameraFrameMultiTest, PerFrameLinesStayOutOfTheDayLog) {
  QTemporaryDir folder;
  QString why;
  const auto logFile = engine::LogFile::open(folder.path(), &why);
  ASSERT_TRUE(logFile) << why.toStdString();
  engine::setLogFile(logFile);
  struct Unset {
    ~Unset() { engine::setLogFile(nullptr); }
  } unset;

  MyConsts::isAruco() = true;
  fake->frames = {markerFrame(57)};
  auto view = makeView(pilot("Ace"));
  CamRankSwitcher ranks(h.kit(), {pilot("Ace", 0), pilot("Bolt", 1)});
  ranks.onCamControl(ControlType::start);
  run(*view, 1000);
  const long long shown = view->framesShown();
  EXPECT_GT(shown, 20);
  fake->frames = {greyFrame(640, 480, 100)};  // short frames: each one is refused
  run(*view, 500);
  EXPECT_EQ(view->framesShown(), shown);
  EXPECT_FALSE(ranks.rankOrder().empty()) << "the ranking was sorted while the frames came";
  ranks.onCamControl(ControlType::stop);
  view->close();
  h.advance(10);

  QFile file(logFile->currentPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains("Available Devices")) << "the view's ordinary lines reach the file";
  for (const char* perFrame : {"myDetectMarkers", "rankOrder", "Error: ", "captureFrame"})
    EXPECT_FALSE(text.contains(perFrame)) << perFrame;
  EXPECT_LT(text.count('\n'), 20) << text.toStdString();
}

// The timing overlay of a view: while shown, markers are read before the start too (seen, not
// timed); an outline stays 150 ms after its marker left the picture; frames never fetched count as
// dropped; the pilot's passages show. Catches an overlay that needs timing on to show markers,
// markers read for the overlay that reach the gate rules, outlines that go at once or never, and
// other pilots' passages shown.
TEST_F(CameraFrameMultiTest, OverlayShowsMarkersBeforeTheStartAndDrops) {
  auto numbered = [](CamhiveFrame f, std::int64_t n) {
    f.sequence = n;
    f.captureTimeNs = 3'600'000'000'000 + n * 33'333'333;
    return f;
  };
  fake->frames = {numbered(markerFrame(57), 0), numbered(markerFrame(57), 1),
                  numbered(markerFrame(57), 2)};
  auto user = pilot("Ace");
  auto view = makeView(user);
  run(*view, 200);
  EXPECT_EQ(view->framesDetected(), 0) << "no timing, no overlay: nothing is read";
  EXPECT_EQ(view->overlayItem(), nullptr);

  view->setOverlayShown(true);
  ASSERT_NE(view->overlayItem(), nullptr);
  EXPECT_TRUE(view->overlayItem()->isVisible());
  fake->frames.clear();
  for (int n = 3; n < 20; ++n) fake->frames.push_back(numbered(markerFrame(57), n));
  run(*view, 200);
  const auto outlines = view->overlay().outlines(h.scheduler.steadyNow());
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].marker.id, 57);
  EXPECT_EQ(outlines[0].marker.gate, "4");
  EXPECT_EQ(view->overlay().frameSize(), QSize(640, 480));
  EXPECT_GT(view->framesDetected(), 0);
  EXPECT_FALSE(view->gateRules().passages().hasOpen()) << "timing is off: nothing is timed";

  // The marker leaves the picture, and the frames up to 29 are never fetched.
  ASSERT_LT(view->framesShown(), 15) << "marker frames are still coming";
  EXPECT_EQ(view->overlay().framesDropped(), 0);
  fake->frames = {numbered(cam_testing::greyFrame(640, 480), 30)};
  const long long shown = view->framesShown();
  while (view->framesShown() == shown) run(*view, 1);
  EXPECT_EQ(view->overlay().outlines(h.scheduler.steadyNow()).size(), 1u) << "held";
  EXPECT_GT(view->framesMissed(), 10);
  EXPECT_EQ(view->overlay().framesDropped(), view->framesMissed() + view->framesDropped());
  run(*view, 150);
  EXPECT_TRUE(view->overlay().outlines(h.scheduler.steadyNow()).empty());

  GatePassage passage;
  passage.gate = "2";
  EventManager::eventBus().fire(GatePassageEvent{pilot("Bolt"), passage, std::nullopt, {}});
  h.advance(0);
  EXPECT_FALSE(view->overlay().lastGate()) << "another pilot's passage";
  EventManager::eventBus().fire(GatePassageEvent{user, passage, std::nullopt, {}});
  h.advance(0);
  EXPECT_EQ(view->overlay().lastGate(), QString("2"));

  view->setOverlayShown(false);
  EXPECT_FALSE(view->overlayItem()->isVisible());
  const long long detected = view->framesDetected();
  fake->frames = {numbered(markerFrame(57), 9)};
  run(*view, 200);
  EXPECT_EQ(view->framesDetected(), detected) << "hidden again: reading stops before the start";
}

}  // namespace
