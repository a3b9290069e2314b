/*
 * Runs synthetic cameras through the plug-in, the method-channel client and one TimedView per
 * camera, and returns for each camera a CameraRun holding the flight plan's truth beside the
 * view's findings. Both entry points build a Rig, start the race clock, open the cameras, fetch
 * and submit frames in a loop, then close the views and collect results. The virtual run steps the
 * cameras itself and waits for all replies and views before the clock moves; the real-time run
 * fetches whenever a view is free. Waiting means pumping the scheduler. The stream starts are
 * shared with the backend's delivery callback under the rig's mutex.
 */
#include "flights.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "app/camhive/camhive_method_channel.h"
#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "engine/channel/messenger.h"
#include "engine/testing/manual_scheduler.h"
#include "timed_view.h"

namespace {

using camhive::FlightLeg;
using camhive::FlightPlan;

// Runs what other threads post until `done`; a reply that never comes is a failure.
void waitUntil(engine::ManualScheduler& ui, const std::function<bool()>& done) {
  // Posts may already be queued on entry, so they run before the first check. The 30 s limit holds
  // for one wait, not for the whole call: whatever is posted starts it afresh.
  ui.runPending();
  while (!done())
    if (!ui.waitForPosted(std::chrono::seconds(30)))
      throw std::runtime_error("no reply from the camera plug-in or a vision worker in 30 s");
}

// The plug-in, the application's camera client and one timed view per camera, on `ui`.
struct Rig {
  Rig(engine::ManualScheduler& scheduler, camhive::SyntheticOptions options)
      : ui(scheduler), messenger(scheduler), gates(options.gates), seed(options.seed) {
    // The callback holds `this`, so a Rig has to stay where it was built. Stamps number cameras
    // from 1, streamStart from 0.
    options.onFrameDelivered = [this](const camhive::FrameStamp& stamp) {
      std::lock_guard lock(mutex);
      auto& start = streamStart[std::size_t(stamp.camera - 1)];
      // Zero stands for "not set yet". The start is worked back from the frame number: a first
      // stamp for frame 3 at 30 fps puts frame 0 at 100 ms before that capture.
      if (start.count() == 0)
        start = stamp.captureTime - engine::fromSeconds(double(stamp.frame) / fps);
    };
    // Rate and starts are set before the backend exists, since its delivery callback reads the one
    // and indexes the other.
    fps = options.framesPerSecond;
    streamStart.assign(std::size_t(options.cameras), engine::SteadyTime(0));
    backend = std::make_shared<camhive::SyntheticBackend>(options);
    plugin = camhive::CamhivePlugin::registerWith(messenger, backend, [](const std::string&) {});
    client = std::make_unique<MethodChannelCamhive>(messenger);
  }
  // Views go first, then the cameras are released while client, plug-in and scheduler still live.
  // A release without a reply is given up on, because an exception leaving a destructor would end
  // the program.
  ~Rig() {
    views.clear();
    for (int i = 0; i < backend->cameraCount(); ++i) {
      bool released = false;
      client->release(i, [&](CamhiveResult<void>) { released = true; });
      try {
        waitUntil(ui, [&] { return released; });
      } catch (const std::exception&) {
      }
    }
  }

  // Opens cameras one after another, so views[i] belongs to camera i, which the other functions
  // rely on. A failed call and a reply of false both leave `opened` false and throw.
  void open(const RaceClock& clock) {
    for (int i = 0; i < backend->cameraCount(); ++i) {
      std::optional<bool> opened;
      client->open(i, i, [&](CamhiveResult<bool> r) { opened = r.ok() && r.value(); });
      waitUntil(ui, [&] { return opened.has_value(); });
      if (!*opened) throw std::runtime_error("a synthetic camera did not open");
      views.push_back(std::make_unique<TimedView>(ui, gates, clock));
    }
  }

  // Both callers close the view before calling this. Elapsed time is turned into frames for the
  // plan: 20 s at 30 fps asks for the crossings before frame 600.
  CameraRun result(int i, engine::SteadyTime raceStart, engine::SteadyTime end) {
    CameraRun run;
    {
      std::lock_guard lock(mutex);
      run.streamStart = streamStart[std::size_t(i)];
    }
    run.framesPerSecond = fps;
    run.raceStart = raceStart;
    // Crossings near the end of the run may still have passages open; they are left out.
    run.scoredUntil = end - std::chrono::milliseconds(1500);
    const FlightPlan& plan = backend->camera(i).plan();
    run.crossed = plan.crossedBefore(engine::toSeconds(end - run.streamStart) * fps);
    // The first leg not yet crossed tells of a crash, which counts only if that leg had begun
    // before `end`.
    const FlightLeg next = plan.leg(int(run.crossed.size()));
    run.crashed =
        next.crashed && double(next.startFrame) / fps < engine::toSeconds(end - run.streamStart);
    for (const auto& gate : gates) run.gateNames.push_back(gate.name);
    run.passages = views[std::size_t(i)]->passages();
    run.sightings = views[std::size_t(i)]->sightings();
    run.name = "seed " + std::to_string(seed) + " camera " + std::to_string(i + 1);
    run.laps = views[std::size_t(i)]->laps().records();
    return run;
  }

  engine::ManualScheduler& ui;
  engine::channel::Messenger messenger;
  std::vector<camhive::SyntheticGate> gates;
  std::uint64_t seed;
  double fps = 30;
  std::mutex mutex;
  std::vector<engine::SteadyTime> streamStart;  // guarded by mutex
  std::shared_ptr<camhive::SyntheticBackend> backend;
  std::shared_ptr<camhive::CamhivePlugin> plugin;
  std::unique_ptr<MethodChannelCamhive> client;
  std::vector<std::unique_ptr<TimedView>> views;
};

// The frame after which camera `plan` has flown `laps` laps and a few seconds more (or lies
// crashed for a few seconds).
std::int64_t lastFrame(const FlightPlan& plan, int laps, double fps) {
  // The loop ends at the first crash or at the line crossing of lap `laps`. At 30 fps a crash adds
  // 90 frames and the crossing 105. Those 3.5 s outlast the 1.5 s that result() leaves unscored,
  // so the final lap is still scored.
  for (int i = 0;; ++i) {
    const FlightLeg leg = plan.leg(i);
    if (leg.crashed) return leg.startFrame + std::int64_t(3 * fps);
    if (leg.lapLine && leg.lap >= laps)
      return std::int64_t(FlightPlan::crossingFrame(leg) + 3.5 * fps);
  }
}

}  // namespace

std::vector<CameraRun> flyVirtual(camhive::SyntheticOptions options, int laps) {
  engine::ManualScheduler ui;
  options.manualClock = true;
  options.clock = [&ui] { return ui.steadyNow(); };
  const double fps = options.framesPerSecond;
  Rig rig(ui, options);
  RaceClock clock;
  const engine::SteadyTime raceStart = ui.steadyNow();
  clock.start(raceStart);
  rig.open(clock);
  const int cameras = rig.backend->cameraCount();
  std::vector<std::int64_t> last;
  for (int i = 0; i < cameras; ++i)
    last.push_back(lastFrame(rig.backend->camera(i).plan(), laps, fps));
  std::vector<CameraRun> runs{std::size_t(cameras)};
  const std::int64_t frames = *std::max_element(last.begin(), last.end()) + 1;
  for (std::int64_t f = 0; f < frames; ++f) {
    std::vector<int> flying;
    for (int i = 0; i < cameras; ++i)
      if (f <= last[std::size_t(i)]) flying.push_back(i);
    for (int i : flying) rig.backend->step(i);
    int replies = 0;
    std::vector<std::optional<CamhiveFrame>> fetched{std::size_t(cameras)};
    for (int i : flying) {
      rig.client->captureFrame(i, [&, i](CamhiveResult<std::optional<CamhiveFrame>> r) {
        if (r.ok()) fetched[std::size_t(i)] = std::move(r.value());
        ++replies;
      });
    }
    // Failed calls count as replies too, so they end the wait and show up as a missing frame
    // below. The callbacks write to this round's locals, which must outlive them.
    waitUntil(ui, [&] { return replies == int(flying.size()); });
    for (int i : flying) {
      // A flying camera has been stepped once per round since round 0, so its frame must carry
      // sequence f; any other number means a frame was lost or repeated.
      if (!fetched[std::size_t(i)] || fetched[std::size_t(i)]->sequence != f)
        throw std::runtime_error("a synthetic camera's frame did not come through");
      rig.views[std::size_t(i)]->submit(std::move(*fetched[std::size_t(i)]));
    }
    waitUntil(ui, [&] {
      for (int i : flying)
        if (rig.views[std::size_t(i)]->busy()) return false;
      return true;
    });
    // Virtual time moves on to the next frame's capture instant.
    const auto next = std::chrono::milliseconds(std::llround(double(f + 1) * 1000 / fps));
    // The target is worked out from the frame number, so rounding does not add up: at 30 fps the
    // instants are 33, 67 and 100 ms.
    ui.advance(next - ui.now());
    for (int i : flying) {
      if (f != last[std::size_t(i)]) continue;
      rig.views[std::size_t(i)]->close();
      engine::SteadyTime start;
      {
        // Locked in its own block because result() takes the same mutex, which one thread cannot
        // lock twice.
        std::lock_guard lock(rig.mutex);
        start = rig.streamStart[std::size_t(i)];
      }
      const engine::SteadyTime end = start + engine::fromSeconds(double(f + 1) / fps);
      runs[std::size_t(i)] = rig.result(i, raceStart, end);
    }
  }
  return runs;
}

std::vector<CameraRun> flyRealTime(camhive::SyntheticOptions options,
                                   std::chrono::milliseconds duration, double* readShare) {
  engine::ManualScheduler ui;  // runs what the workers and the plug-in post; times are real
  options.manualClock = false;
  options.clock = nullptr;
  Rig rig(ui, options);
  RaceClock clock;
  const engine::SteadyTime raceStart = engine::steadyClockNow();
  clock.start(raceStart);
  rig.open(clock);
  const int cameras = rig.backend->cameraCount();
  std::vector<bool> fetching(std::size_t(cameras), false);
  std::vector<engine::SteadyTime> nextFetch(std::size_t(cameras), engine::SteadyTime(0));
  const engine::SteadyTime end = raceStart + duration;
  std::int64_t captured = 0;
  while (engine::steadyClockNow() < end) {
    for (int i = 0; i < cameras; ++i) {
      TimedView& view = *rig.views[std::size_t(i)];
      // At most one fetch per camera is under way, and none starts while its view is busy.
      if (fetching[std::size_t(i)] || view.busy() ||
          engine::steadyClockNow() < nextFetch[std::size_t(i)])
        continue;
      fetching[std::size_t(i)] = true;
      rig.client->captureFrame(i, [&, i](CamhiveResult<std::optional<CamhiveFrame>> r) {
        fetching[std::size_t(i)] = false;
        TimedView& v = *rig.views[std::size_t(i)];
        if (r.ok() && r.value() && r.value()->sequence != v.lastSequence()) {
          v.submit(std::move(*r.value()));
        } else {
          // Nothing new yet: look again shortly.
          nextFetch[std::size_t(i)] = engine::steadyClockNow() + std::chrono::milliseconds(4);
        }
      });
    }
    // The short limit brings the loop back to nextFetch and the end of the run even when nothing
    // is posted.
    ui.waitForPosted(std::chrono::milliseconds(4));
  }
  // Taken before the outstanding work is drained, so that time does not count as streamed time in
  // `captured`.
  const engine::SteadyTime stop = engine::steadyClockNow();
  // A reply may submit one more frame, so fetches and views are waited for together. The callbacks
  // also refer to locals of this function.
  waitUntil(ui, [&] {
    for (int i = 0; i < cameras; ++i)
      if (fetching[std::size_t(i)] || rig.views[std::size_t(i)]->busy()) return false;
    return true;
  });
  std::vector<CameraRun> runs;
  std::int64_t read = 0;
  for (int i = 0; i < cameras; ++i) {
    rig.views[std::size_t(i)]->close();
    runs.push_back(rig.result(i, raceStart, stop));
    read += rig.views[std::size_t(i)]->framesRead();
    // Captured frames are reckoned from time, not counted: 10 s at 30 fps gives 300, and 180 of
    // them read makes a share of 0.6.
    captured += std::int64_t(engine::toSeconds(stop - runs.back().streamStart) * rig.fps);
  }
  if (readShare) *readShare = captured ? double(read) / double(captured) : 0;
  return runs;
}
