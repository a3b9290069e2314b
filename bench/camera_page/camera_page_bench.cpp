// bench_camera_page: the real camera page with three replay cameras playing H.264 recordings of
// synthetic flights at 30 fps (the real camhive plug-in on a real messenger, the Qt scheduler, a
// 1920 x 1080 window offscreen), the timing overlay shown, detection on, for a fixed time.
// Prints name=value lines:
//   view_fps_min            displayed frames per second of the slowest camera view
//   detections_per_s        frames detected per second, all views together
//   ui_busy_pct             share of the time the UI thread was not waiting for events
//   marker_to_event_p50_ms  from the capture instant of a frame whose markers were read to the
//   marker_to_event_p95_ms  UI thread holding them (gate rules and overlay run on them)
//   capture_to_fetch_*, fetch_to_work_*, work_*, work_to_ui_*   the same frames' time split into
//                           stages: until the view fetched the frame, until its vision worker
//                           took it up, the worker's conversion and detection, until the UI
//                           thread held the result (p50 and p95 of each)
//   crossing_to_event_p50_ms  from the instant a camera crossed a gate (its passage's crossing,
//   crossing_to_event_p95_ms  on the capture clock) to the passage's event on the UI thread
//   never_fetched_per_s       frames the cameras captured that no view fetched
//   process_cpu_pct           CPU time of the whole process (capture, decoding, vision, UI) per
//                             wall time, in % of one core
// Options: --seconds N (default 10), --smoke (2 s, for CI), --synthetic (the synthetic cameras
// instead of recordings), --no-overlay, --full-repaint (the canvas repaints in full, as before
// the camera page painted only what changed), --fixed-poll (the views fetch every 33 ms instead
// of at the cameras' pace).
//
// --replay-cost measures the capture threads' share alone: one such recording of N seconds played
// through a replay camera on a manual clock as fast as it decodes, each frame fitted to the 640 x
// 480 B, G, R frame as the camera manager fits it, on this one thread. Prints
//   replay_frames               frames played (all of the recording's)
//   replay_cpu_ms_per_frame     CPU time of decoding, conversion and fitting per frame, which
//                               other load on the machine hardly changes
//   replay_mean_centre_byte     the mean of the fitted frames' centre bytes (the frames were made)
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/camhive/camhive_method_channel.h"
#include "app/managers/event_manager.h"
#include "app/models/data_model.h"
#include "app/my_app.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_start_btn.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/untils/my_consts.h"
#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/frame_fitter.h"
#include "camhive/plugin/replay/replay_backend.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "engine/channel/messenger.h"
#include "engine/core/qt_scheduler.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/design_canvas.h"
#include "flight_recording.h"

namespace {

// Where the name=value figures go: the standard output the bench was started with. The app writes
// its own log lines to standard output too; those are sent to standard error instead.
FILE* figures = stdout;

void separateFiguresFromLog() {
  std::fflush(stdout);
  const int fd = dup(STDOUT_FILENO);
  FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (out) std::fclose(out);
    return;  // the figures and the log stay mixed, and nothing is lost
  }
  figures = out;
}

// How long after a camera crossed a gate its passage reached the UI thread: the timing's
// reaction delay (the passage ends only once its gap allowance has run out after the crossing).
class PassageClock {
 public:
  // UI thread.
  void onPassage(const GatePassageEvent& e) {
    if (!counting_) return;
    latenciesMs_.push_back(double((engine::steadyClockNow() - e.passage.crossing).count()) / 1e6);
  }
  void setCounting(bool on) { counting_ = on; }
  const std::vector<double>& latencies() const { return latenciesMs_; }
  // UI thread: a frame with markers read, and when it passed each stage.
  void onFrameRead(const FrameReadTimes& t) {
    if (!counting_ || t.markers == 0) return;
    readMs_.push_back(ms(t.handled - t.captured));
    // Only frames whose stages were all timed on one clock are split.
    if (t.fetched < t.captured || t.workStarted < t.fetched || t.workEnded < t.workStarted ||
        t.handled < t.workEnded)
      return;
    stageMs_[0].push_back(ms(t.fetched - t.captured));
    stageMs_[1].push_back(ms(t.workStarted - t.fetched));
    stageMs_[2].push_back(ms(t.workEnded - t.workStarted));
    stageMs_[3].push_back(ms(t.handled - t.workEnded));
  }
  const std::vector<double>& readLatencies() const { return readMs_; }
  // capture to fetch, fetch to the worker taking it up, the worker's work, the worker to the UI.
  const std::vector<double>& stage(int i) const { return stageMs_[std::size_t(i)]; }
  static constexpr const char* kStages[4] = {"capture_to_fetch", "fetch_to_work", "work",
                                             "work_to_ui"};

 private:
  static double ms(std::chrono::nanoseconds d) { return double(d.count()) / 1e6; }
  std::vector<double> readMs_;
  std::array<std::vector<double>, 4> stageMs_;
  bool counting_ = false;
  std::vector<double> latenciesMs_;
};

// CPU time of the calling thread (the UI thread): the time it was busy, whatever else the machine
// runs meanwhile.
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU time of all the process's threads: the work the page and its cameras cost.
double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t rank = std::size_t(std::ceil(q * double(v.size())));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void runFor(engine::Scheduler& scheduler, engine::Millis ms) {
  QEventLoop loop;
  const engine::Handle done = scheduler.after(ms, [&loop] { loop.quit(); });
  loop.exec();
}

// The capture path of one replay camera (decoding, conversion, fitting) per frame.
int replayCost(int seconds) {
  QTemporaryDir dir;
  camhive::SyntheticOptions options;
  options.analogNoise = true;
  options.motionBlur = true;
  const std::string file = dir.filePath(QStringLiteral("flight.mp4")).toStdString();
  const FlightRecording recording = recordSyntheticFlight(file, options, 0, seconds);
  if (!recording.error.empty()) {
    std::fprintf(stderr, "%s\n", recording.error.c_str());
    return 1;
  }
  camhive::ReplayOptions replay;
  replay.files = {file};
  replay.manualClock = true;
  replay.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  camhive::ReplayBackend backend(replay);
  std::string error;
  const std::unique_ptr<camhive::CaptureDevice> device = backend.open(0, error);
  camhive::FrameFitter fitter;
  long long frames = 0, brightness = 0;
  const bool started = device && device->start(
                                     [&](const camhive::BgraImage& image) {
                                       const auto fitted = fitter.fit(image);
                                       brightness += (*fitted)[fitted->size() / 2];
                                       ++frames;
                                     },
                                     error);
  if (!started) {
    std::fprintf(stderr, "cannot play the recording: %s\n", error.c_str());
    return 1;
  }
  const double cpu0 = threadCpuSeconds();
  while (backend.step(0)) {
  }
  const double cpu = threadCpuSeconds() - cpu0;
  device->stop();
  std::fprintf(figures, "replay_frames=%lld\n", frames);
  std::fprintf(figures, "replay_cpu_ms_per_frame=%.3f\n",
               frames > 0 ? 1000.0 * cpu / double(frames) : 0.0);
  std::fprintf(figures, "replay_mean_centre_byte=%.1f\n",
               frames > 0 ? double(brightness) / double(frames) : 0.0);
  if (frames != recording.frames) {
    std::fprintf(stderr, "played %lld of the recording's %lld frames\n", frames,
                 static_cast<long long>(recording.frames));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  separateFiguresFromLog();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  int seconds = 10;
  const QStringList args = application.arguments();
  if (args.contains("--smoke")) seconds = 2;
  const int at = int(args.indexOf("--seconds"));
  if (at >= 0 && at + 1 < args.size()) seconds = std::max(1, args[at + 1].toInt());
  const bool synthetic = args.contains("--synthetic");
  const bool overlay = !args.contains("--no-overlay");
  const bool fullRepaint = args.contains("--full-repaint");
  const bool fixedPoll = args.contains("--fixed-poll");
  if (args.contains("--replay-cost")) return replayCost(seconds);

  engine::QtScheduler scheduler;
  engine::channel::Messenger messenger(scheduler);
  PassageClock markers;
  camhive::SyntheticOptions options;
  options.cameras = 3;
  options.framesPerSecond = 30;
  std::shared_ptr<camhive::CaptureBackend> backend;
  QTemporaryDir recordings;
  if (synthetic) {
    backend = std::make_shared<camhive::SyntheticBackend>(options);
  } else {
    // Three cameras' flights recorded as 640 x 480 H.264 files, with an FPV link's noise and blur,
    // long enough for the run; they start over at their end.
    options.analogNoise = true;
    options.motionBlur = true;
    camhive::ReplayOptions replay;
    replay.loop = true;
    replay.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    for (int camera = 0; camera < 3; ++camera) {
      const std::string file =
          recordings.filePath(QStringLiteral("flight%1.mp4").arg(camera + 1)).toStdString();
      const FlightRecording recording = recordSyntheticFlight(file, options, camera, seconds + 4.0);
      if (!recording.error.empty()) {
        std::fprintf(stderr, "%s\n", recording.error.c_str());
        return 1;
      }
      replay.files.push_back(file);
    }
    backend = std::make_shared<camhive::ReplayBackend>(replay);
  }
  auto plugin = camhive::CamhivePlugin::registerWith(messenger, backend, [](const std::string&) {});

  engine::DesignCanvas canvas;
  canvas.resize(1920, 1080);
  canvas.show();
  auto app = std::make_unique<MyApp>(canvas.designScene(), scheduler, &messenger);
  app->context().setHttpTransport(std::make_shared<engine::FakeHttpTransport>(scheduler));
  CamhivePlatform::setInstance(std::make_shared<MethodChannelCamhive>(messenger));

  QFile fixture(QStringLiteral(ZV_SOURCE_DIR "/standin/fixtures/competition_42.json"));
  if (!fixture.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(fixture.fileName()));
    return 1;
  }
  DataModel::titleVo() = UserTitleVo::fromJson(
      QJsonDocument::fromJson(fixture.readAll()).object().value("detail").toObject());
  for (const char* name : {"Ace", "Bolt", "Comet"}) {
    auto u = std::make_shared<UserVo>();
    u->nickname = name;
    DataModel::allUserslist().push_back(u);
  }
  MyConsts::lapCount() = 9;
  const engine::Handle events = EventManager::eventBus().on<GatePassageEvent>(
      [&markers](const GatePassageEvent& e) { markers.onPassage(e); });

  app->navigator().pushNamed("/competitionDetailCameraPage", {-1, QVariantList{0, 1, 2}});
  auto* page = static_cast<CamPage*>(app->navigator().currentPage());
  page->setOverlayShown(overlay);
  if (fullRepaint) canvas.setPartialRepaint(false);
  for (CameraFrameMulti* view : page->cameraViews()) view->setFollowCameraPace(!fixedPoll);
  for (CameraFrameMulti* view : page->cameraViews())
    view->setFrameReadListener([&markers](const FrameReadTimes& t) { markers.onFrameRead(t); });
  runFor(scheduler, engine::Millis(1500));  // cameras open
  page->control()->startButton()->onTap();
  runFor(scheduler, engine::Millis(1000));  // detection is on from START

  std::vector<long long> shown0, detected0, dropped0, polls0, missed0;
  for (auto* v : page->cameraViews()) {
    missed0.push_back(v->framesMissed());
    shown0.push_back(v->framesShown());
    detected0.push_back(v->framesDetected());
    dropped0.push_back(v->framesDropped());
    polls0.push_back(v->pollCycles());
  }
  const double cpu0 = threadCpuSeconds();
  const double processCpu0 = processCpuSeconds();
  markers.setCounting(true);
  QElapsedTimer wall;
  wall.start();
  runFor(scheduler, engine::Millis(seconds * 1000));
  const double elapsed = double(wall.nsecsElapsed()) / 1e9;
  const double busyShare = (threadCpuSeconds() - cpu0) / elapsed;
  const double processShare = (processCpuSeconds() - processCpu0) / elapsed;
  markers.setCounting(false);

  double fpsMin = 1e9;
  long long detections = 0, dropped = 0, polls = 0, missed = 0;
  const auto& views = page->cameraViews();
  for (std::size_t i = 0; i < views.size(); ++i) {
    fpsMin = std::min(fpsMin, double(views[i]->framesShown() - shown0[i]) / elapsed);
    detections += views[i]->framesDetected() - detected0[i];
    dropped += views[i]->framesDropped() - dropped0[i];
    polls += views[i]->pollCycles() - polls0[i];
    missed += views[i]->framesMissed() - missed0[i];
  }
  const std::vector<double> latencies = markers.latencies();
  std::fprintf(figures, "cameras=%s overlay=%s repaint=%s fetch=%s\n",
               synthetic ? "synthetic" : "replay-h264", overlay ? "on" : "off",
               canvas.partialRepaint() ? "partial" : "full", fixedPoll ? "fixed" : "paced");
  std::fprintf(figures, "seconds=%.1f\n", elapsed);
  std::fprintf(figures, "view_fps_min=%.1f\n", fpsMin);
  std::fprintf(figures, "detections_per_s=%.1f\n", double(detections) / elapsed);
  std::fprintf(figures, "ui_busy_pct=%.1f\n", 100.0 * busyShare);
  // Where frames go missing: polling cycles (fetches and busy retries) and frames dropped because
  // the view's previous frame was still being converted, per second over all views.
  std::fprintf(figures, "poll_cycles_per_s=%.1f\n", double(polls) / elapsed);
  std::fprintf(figures, "convert_busy_drops_per_s=%.1f\n", double(dropped) / elapsed);
  std::fprintf(figures, "never_fetched_per_s=%.1f\n", double(missed) / elapsed);
  std::fprintf(figures, "frames_with_markers=%zu\n", markers.readLatencies().size());
  std::fprintf(figures, "marker_to_event_p50_ms=%.1f\n", percentile(markers.readLatencies(), 0.5));
  std::fprintf(figures, "marker_to_event_p95_ms=%.1f\n", percentile(markers.readLatencies(), 0.95));
  // Where a frame with markers spent that time, stage by stage.
  for (int i = 0; i < 4; ++i) {
    std::fprintf(figures, "%s_p50_ms=%.1f\n", PassageClock::kStages[i],
                 percentile(markers.stage(i), 0.5));
    std::fprintf(figures, "%s_p95_ms=%.1f\n", PassageClock::kStages[i],
                 percentile(markers.stage(i), 0.95));
  }
  std::fprintf(figures, "passages_timed=%zu\n", latencies.size());
  std::fprintf(figures, "crossing_to_event_p50_ms=%.1f\n", percentile(latencies, 0.5));
  std::fprintf(figures, "crossing_to_event_p95_ms=%.1f\n", percentile(latencies, 0.95));
  std::fprintf(figures, "process_cpu_pct=%.1f\n", 100.0 * processShare);
  std::fflush(figures);

  app.reset();
  // A page that showed no frame, or detected in none, measured nothing.
  if (fpsMin <= 0 || detections == 0) {
    std::fprintf(stderr, "no frames shown or detected: the camera page did not run\n");
    return 1;
  }
  return 0;
}
