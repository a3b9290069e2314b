/*
 * Drives the whole application under virtual time for the end-to-end tests, replacing its network,
 * cameras, clips, sounds and card scanner with predictable ones. The constructor installs these
 * replacements around one manual scheduler. From then on time moves in `run`, which advances the
 * scheduler a step, steps the synthetic cameras when a frame is due and calls `settle` so that
 * work on other threads lands before the next step. `runUntil` repeats that until a route shows,
 * while `settle`, `waitForCameras` and `typeAndEnter` leave virtual time where it is.
 */
#include "app_flow.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <QLineEdit>
#include <QTest>

#include "app/camhive/camhive_method_channel.h"
#include "app/managers/router_manager.h"
#include "app/managers/sound_manager.h"
#include "app/pages/cam_page.h"
#include "app/pages/login_page.h"
#include "app/pages/main_video_base.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/scan_page.h"
#include "app/untils/my_consts.h"
#include "camhive/plugin/composite_backend.h"
#include "engine/media/audio_player.h"
#include "engine/media/video_player.h"
#include "engine/ui/image_loader.h"
#include "support/pictures.h"

namespace e2e {
namespace {

/// A clip that opens at once (on the next turn) and plays silently.
class InstantClip : public engine::VideoPlayer {
 public:
  explicit InstantClip(engine::Scheduler& scheduler) : scheduler_(scheduler) {}
  void initialize(const QString&, InitDone done) override {
    // Completion is posted, so `done` never runs inside `initialize`. The task holds its own
    // reference to the cancel state and checks it before touching `this`, because the clip may be
    // destroyed while the task is still queued; a release before that turn also drops `done`.
    scheduler_.post([alive = alive_, this, done] {
      if (alive->cancelled) return;
      initialized_ = true;
      done(true, {});
    });
  }
  void play() override { playing_ = true; }
  void pause() override { playing_ = false; }
  void release() override {
    alive_->cancelled = true;
    playing_ = false;
  }
  bool isInitialized() const override { return initialized_; }
  bool isPlaying() const override { return playing_; }
  double aspectRatio() const override { return 16.0 / 9.0; }
  QVideoSink* videoSink() override { return nullptr; }
  ~InstantClip() override { alive_->cancelled = true; }

 private:
  engine::Scheduler& scheduler_;
  std::shared_ptr<engine::CancelState> alive_ = std::make_shared<engine::CancelState>();
  bool initialized_ = false;
  bool playing_ = false;
};

/// A sound that loads at once and makes no noise; what it would play goes into `played` (its
/// file name), unless it was released.
class SilentSound : public engine::AudioPlayer {
 public:
  SilentSound(engine::Scheduler& scheduler, std::shared_ptr<std::vector<QString>> played)
      : scheduler_(scheduler), played_(std::move(played)) {}
  void load(const QString& path, LoadDone done) override {
    file_ = QFileInfo(path).fileName();
    // Captures only `done`, so the task stays valid even if the sound is gone by the time it runs.
    scheduler_.post([done] { done(true, {}); });
  }
  void play() override {
    if (!released_) played_->push_back(file_);
  }
  void release() override { released_ = true; }
  bool released() const override { return released_; }

 private:
  engine::Scheduler& scheduler_;
  std::shared_ptr<std::vector<QString>> played_;
  QString file_;
  bool released_ = false;
};

// Takes the application's own route table and swaps one factory. `slot` is shared by the factory
// and the `AppFlow`, which is how a scanner created deep inside a page becomes reachable from a
// test.
std::vector<engine::RouteEntry> flowRoutes(std::shared_ptr<HeldCardScanner*> slot) {
  std::vector<engine::RouteEntry> routes = RouterManager::routes();
  for (auto& r : routes) {
    if (r.name != QLatin1String("/scanPage")) continue;
    r.factory = [slot](const QVariantList&) -> std::unique_ptr<engine::Page> {
      return std::make_unique<ScanPage>(app::AppContext::current(),
                                        [slot]() -> std::unique_ptr<QrScanner> {
                                          auto scanner = std::make_unique<HeldCardScanner>();
                                          *slot = scanner.get();
                                          return scanner;
                                        });
    };
  }
  return routes;
}

// The least gap between frames. Delivery falls on the first step at or after the due time, so with
// 10 ms steps a frame at 10 ms sets the next due time to 43 and the next frame comes at 50.
constexpr engine::Millis kFramePeriod{33};

}  // namespace

AppFlow::AppFlow(const Options& options) {
  // The harness comes first because its scheduler is handed to everything built below.
  h_ = std::make_unique<testing_support::AppHarness>(flowRoutes(scanner_));
  engine::ManualScheduler& scheduler = h_->scheduler;
  messenger_ = std::make_unique<engine::channel::Messenger>(scheduler);
  if (options.realNetwork) {
    context().setImageLoader(std::make_shared<engine::ImageLoader>(
        scheduler,
        [&scheduler](const QUrl&, engine::ImageLoader::FetchDone done) {
          static const QByteArray picture = testing_support::pngBytes(Qt::gray);
          scheduler.post([done] { done({true, picture, {}}); });
        },
        engine::ImageLoader::Options{}));
  } else {
    service_ = std::make_shared<InProcessService>(scheduler, options.service);
    context().setHttpTransport(service_);
  }

  camhive::SyntheticOptions cams;
  cams.cameras = options.syntheticCameras;
  cams.seed = options.cameraSeed;
  cams.manualClock = true;
  // Frames are stamped on the virtual clock the race clock runs on.
  cams.clock = [&scheduler] { return scheduler.steadyNow(); };
  cams.noSignalChance = options.noSignalChance;
  backend_ = std::make_shared<camhive::SyntheticBackend>(cams);
  std::shared_ptr<camhive::CaptureBackend> devices = backend_;
  if (options.firstDevices) {
    // The composite is given these devices ahead of the synthetic ones, so this count is the
    // offset `run` subtracts to turn a device number into a synthetic camera index.
    firstDeviceCount_ = int(options.firstDevices->listDevices().size());
    devices = std::make_shared<camhive::CompositeBackend>(
        std::vector<std::shared_ptr<camhive::CaptureBackend>>{options.firstDevices, backend_});
  }
  plugin_ = camhive::CamhivePlugin::registerWith(*messenger_, devices, [](const std::string&) {});
  CamhivePlatform::setInstance(std::make_shared<MethodChannelCamhive>(*messenger_));

  VideoMedia media;
  media.makePlayer = [&scheduler] { return std::make_unique<InstantClip>(scheduler); };
  // Always picks 0, so choices drawn from it are the same on each run.
  media.randomInt = [](int) { return 0; };
  context().videoMediaSlot() = std::make_shared<VideoMedia>(media);
  // The list is captured as a shared pointer, so the sounds write to it without needing the
  // `AppFlow` itself.
  MyConsts::sounds().setPlayerFactory([&scheduler, played = soundsPlayed_] {
    return std::make_unique<SilentSound>(scheduler, played);
  });

  h_->navigator().setRouteListener([this](const QString& route) {
    routeLog_.push_back(route);
    if (route != QLatin1String("/scanPage")) *scanner_ = nullptr;
  });
}

AppFlow::~AppFlow() {
  // The screens (and the camera views, which release their cameras through the messenger) go
  // before the messenger and the plug-in.
  h_->app.reset();
  // Both resets are explicit because members are destroyed in reverse order of declaration: left
  // to that, the messenger would go before the harness and the screens it holds.
  messenger_.reset();
}

QString AppFlow::route() const {
  return h_->navigator().currentRoute();
}

bool AppFlow::workPending() const {
  auto loader = h_->context().imageLoader();
  // Pictures still on their way through the (virtual) network are not waited for here.
  const std::size_t onTheWay = service_ ? service_->picturesInFlight() : 0;
  // With 3 pictures in flight and 2 still in the virtual network, one is being processed and is
  // worth waiting for; with 2 and 2, only advancing time can help. Without the in-process service,
  // any picture in flight counts.
  if (loader && loader->inFlight() > onTheWay) return true;
  if (auto* cam = dynamic_cast<CamPage*>(h_->navigator().currentPage()))
    for (auto* view : cam->cameraViews())
      if (view->fetchBusy() || view->convertBusy()) return true;
  return false;
}

void AppFlow::settle() {
  h_->scheduler.runPending();
  // Finished work may post a task that starts more, hence the rounds. The cap of 200 keeps stuck
  // work from looping forever; `settle` then returns without reporting it.
  for (int i = 0; i < 200 && workPending(); ++i) {
    h_->scheduler.waitForPosted(std::chrono::seconds(5));
    h_->scheduler.runPending();
  }
}

bool AppFlow::waitForCameras(int realLimitMs) {
  const auto allOpen = [this] {
    auto* cam = dynamic_cast<CamPage*>(h_->navigator().currentPage());
    // Another page on top counts as not open yet, so the wait goes on until the limit.
    if (!cam) return false;
    for (auto* view : cam->cameraViews())
      if (view->user() && !view->cameraOpen()) return false;
    return true;
  };
  // Measures real time, since virtual time stands still here and could never reach a limit.
  QElapsedTimer clock;
  clock.start();
  while (!allOpen()) {
    if (clock.elapsed() >= realLimitMs) return false;
    h_->scheduler.waitForPosted(std::chrono::milliseconds(20));
    settle();
  }
  return true;
}

void AppFlow::run(int ms, int stepMs) {
  engine::ManualScheduler& scheduler = h_->scheduler;
  const engine::Millis end = scheduler.now() + engine::Millis(ms);
  while (scheduler.now() < end) {
    // The last step is cut to fit: `run(25)` with 10 ms steps advances 10, 10 and 5.
    const engine::Millis step = std::min(engine::Millis(stepMs), end - scheduler.now());
    scheduler.advance(step);
    if (scheduler.now() >= nextFrame_) {
      nextFrame_ = scheduler.now() + kFramePeriod;
      if (auto* cam = dynamic_cast<CamPage*>(h_->navigator().currentPage()))
        for (auto* view : cam->cameraViews())
          if (view->cameraOpen()) {
            // With one device listed first, device 2 is synthetic camera 1, while device 0 gives
            // -1 and is skipped.
            const int camera = view->deviceIndex() - firstDeviceCount_;
            if (camera >= 0 &&
                std::find(stalled_.begin(), stalled_.end(), camera) == stalled_.end())
              backend_->step(camera);
          }
    }
    settle();
  }
}

void AppFlow::stall(int index, bool stalled) {
  // Removing first keeps one entry at most, so stalling twice is harmless. `index` counts
  // synthetic cameras, not device numbers.
  std::erase(stalled_, index);
  if (stalled) stalled_.push_back(index);
}

bool AppFlow::runUntil(const QString& route, int limitMs) {
  // The route is checked before each step, so no time passes if it already shows. The limit rounds
  // up to whole steps: 25 ms allows three, or 30 ms.
  for (int t = 0; t < limitMs && this->route() != route; t += kStepMs) run(kStepMs);
  return this->route() == route;
}

void AppFlow::typeAndEnter(const QString& text) {
  auto* entry = page<LoginPage>();
  // When another page is on top nothing is typed, and only the `settle` below runs.
  if (QLineEdit* line = entry ? entry->loginControl() : nullptr) {
    line->clear();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
  }
  settle();
}

}  // namespace e2e
