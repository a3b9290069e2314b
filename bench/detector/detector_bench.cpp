// Marker detection: the application's set-up against the reference set-up on the seeded
// venue-like frame set, and three camera views' vision workers at 30 fps. One "name=value" line
// each:
//   frames, marker_frames            the set: frames, and frames that show a marker
//   reference_* / ours_*             recall (share of marker frames whose marker was read),
//                                    wrong_ids (ids a frame does not show), median_ms, p95_ms
//                                    per frame on one OpenCV thread, and cpu_median_ms,
//                                    cpu_p95_ms in the thread's CPU time (less inflated when
//                                    other programs load the machine)
//   ours_misses_reference_hits       frames the reference read correctly and ours did not
//   ours_cv_default_threads_*        ours again with OpenCV's default thread count
//   pipeline_<threads>_<cv>_*        three views offered a frame every 33 ms with detection on:
//                                    view_fps_min, latency_p50_ms / latency_p95_ms (submit to
//                                    result on the UI thread), dropped_pct (refused while busy);
//                                    <threads> is own_threads (one per worker) or shared_pool2,
//                                    <cv> is cv1 (one OpenCV thread) or cvdefault
//
// bench_detector [--smoke] [--per-condition N] [--seconds S]
#include <QCoreApplication>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <opencv2/core/utility.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline_run.h"
#include "setup_comparison.h"

namespace {

int wholeNumber(const char* text, int fallback) {
  int value = 0;
  const std::string_view s = text;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() && end == s.data() + s.size() && value > 0 ? value : fallback;
}

void printScore(const char* prefix, const SetupScore& score) {
  std::printf("%s_recall=%.3f\n%s_wrong_ids=%d\n%s_median_ms=%.3f\n%s_p95_ms=%.3f\n", prefix,
              score.recall(), prefix, score.wrongIds, prefix, score.timing.medianMs, prefix,
              score.timing.p95Ms);
  std::printf("%s_cpu_median_ms=%.3f\n%s_cpu_p95_ms=%.3f\n", prefix, score.cpuTiming.medianMs,
              prefix, score.cpuTiming.p95Ms);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int perCondition = 40, seconds = 5;
  bool smoke = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--smoke") {
      smoke = true;
    } else if (arg == "--per-condition" && i + 1 < argc) {
      perCondition = wholeNumber(argv[++i], perCondition);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = wholeNumber(argv[++i], seconds);
    } else {
      std::fprintf(stderr, "usage: bench_detector [--smoke] [--per-condition N] [--seconds S]\n");
      return 2;
    }
  }
  if (smoke) perCondition = 2;
  const auto pipelineTime =
      smoke ? std::chrono::milliseconds(300) : std::chrono::milliseconds(seconds * 1000);

  std::vector<camhive::VenueFrame> frames, markerFrames;
  camhive::VenueFrameSet::render(perCondition, [&](camhive::VenueFrame frame) {
    if (frame.truth.markerId >= 0) markerFrames.push_back(frame);
    frames.push_back(std::move(frame));
  });
  std::printf("frames=%zu\nmarker_frames=%zu\n", frames.size(), markerFrames.size());

  const int defaultThreads = cv::getNumThreads();
  cv::setNumThreads(1);
  const SetupScore reference = scoreSetup(DetectorSetup::reference, frames);
  const SetupScore ours = scoreSetup(DetectorSetup::app, frames);
  printScore("reference", reference);
  printScore("ours", ours);
  int misses = 0;
  for (const std::string& name : reference.hits) misses += !ours.hits.count(name);
  std::printf("ours_misses_reference_hits=%d\n", misses);

  cv::setNumThreads(defaultThreads);
  const SetupScore oursDefault = scoreSetup(DetectorSetup::app, frames);
  std::printf("ours_cv_default_threads_median_ms=%.3f\nours_cv_default_threads_p95_ms=%.3f\n",
              oursDefault.timing.medianMs, oursDefault.timing.p95Ms);

  // A set-up that reads nothing, or views that get no result, mean a broken measurement.
  bool failed = reference.found == 0 || ours.found == 0;
  for (const int cvThreads : {1, defaultThreads}) {
    cv::setNumThreads(cvThreads);
    for (const int poolThreads : {0, 2}) {
      const PipelineFigures f = runPipeline(markerFrames, poolThreads, pipelineTime);
      const std::string name = std::string("pipeline_") +
                               (poolThreads ? "shared_pool2" : "own_threads") +
                               (cvThreads == 1 ? "_cv1" : "_cvdefault");
      std::printf(
          "%s_view_fps_min=%.1f\n%s_latency_p50_ms=%.2f\n%s_latency_p95_ms=%.2f\n"
          "%s_dropped_pct=%.1f\n",
          name.c_str(), f.viewFpsMin, name.c_str(), f.latencyP50Ms, name.c_str(), f.latencyP95Ms,
          name.c_str(), f.droppedPct);
      failed |= f.viewFpsMin <= 0;
    }
  }
  return failed ? 1 : 0;
}
