/*
 * Offers frames to three vision workers at a fixed rate and turns the results into frame rate,
 * delay and drop figures. The calling thread plays the UI thread, submitting on each tick and
 * taking posted results while it waits for the next. Submission times are stored by view and
 * sequence number for the result callback to look up, so the numbers counted here must match those
 * the worker reports.
 */
#include "pipeline_run.h"

#include <QThreadPool>
#include <algorithm>
#include <map>
#include <memory>

#include "app/vision/timing_summary.h"
#include "app/vision/vision_worker.h"
#include "engine/testing/manual_scheduler.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kViews = 3;
constexpr auto kPeriod = std::chrono::microseconds(33333);
}  // namespace

PipelineFigures runPipeline(const std::vector<ScoredFrame>& frames, int sharedPoolThreads,
                            std::chrono::milliseconds duration) {
  engine::ManualScheduler ui;
  std::unique_ptr<QThreadPool> pool;
  if (sharedPoolThreads > 0) {
    pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(sharedPoolThreads);
    // A negative timeout keeps idle pool threads alive, so no thread restart adds to the
    // latencies.
    pool->setExpiryTimeout(-1);
  }
  std::vector<double> latencies;
  int delivered[kViews] = {}, offered = 0, dropped = 0;
  std::map<std::uint64_t, Clock::time_point> submitted[kViews];
  std::vector<std::unique_ptr<VisionWorker>> workers;
  for (int v = 0; v < kViews; ++v) {
    workers.push_back(std::make_unique<VisionWorker>(
        ui,
        [&, v](VisionResult result) {
          ++delivered[v];
          const auto sent = submitted[v].find(result.sequence);
          latencies.push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - sent->second).count());
          submitted[v].erase(sent);
        },
        pool.get()));
  }
  const Clock::time_point start = Clock::now(), end = start + duration;
  std::uint64_t sequence[kViews] = {};
  // Ticks are counted from the start, not from the current time, so a late tick does not shift the
  // later ones. A 300 ms run has ten ticks, the last at 299.997 ms.
  for (Clock::time_point tick = start; tick < end; tick += kPeriod) {
    while (Clock::now() < tick) {
      // The cast cuts to whole milliseconds; the added one keeps a remainder such as 0.4 ms from
      // becoming a zero wait.
      ui.waitForPosted(std::chrono::duration_cast<std::chrono::milliseconds>(tick - Clock::now()) +
                       std::chrono::milliseconds(1));
    }
    for (int v = 0; v < kViews; ++v) {
      // The first tick takes frames 0, 8 and 16, so the views show different pictures. The list
      // must not be empty, because its size is the divisor.
      const ScoredFrame& frame = frames[std::size_t(offered + v * 7) % frames.size()];
      ++offered;
      if (workers[std::size_t(v)]->busy()) {
        ++dropped;
        continue;
      }
      // The number grows only for accepted frames, and the time is stored before submitting so
      // that the callback finds it.
      submitted[v][++sequence[v]] = Clock::now();
      workers[std::size_t(v)]->submit(frame.bgr, eval_set::kWidth, eval_set::kHeight, true);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  workers.clear();  // waits for the frames in flight; their results are dropped
  PipelineFigures figures;
  figures.viewFpsMin = *std::min_element(delivered, delivered + kViews) / seconds;
  const TimingSummary summary = summariseTimes(latencies);
  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  figures.latencyP50Ms = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  figures.latencyP95Ms = summary.p95Ms;
  figures.droppedPct = offered ? 100.0 * dropped / offered : 0;
  return figures;
}
