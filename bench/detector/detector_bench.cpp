// Marker detection: the reference set-up against the application's on the seeded checking set
// (realistic FPV frames the application's set-up was not tuned on), and three camera views'
// vision workers at 30 fps. One "name=value" line each:
//   set, frames, marker_frames, unreadable_frames   the set (unreadable: a gate marker blurred,
//                                    defocused or washed out beyond reading; those count only
//                                    for wrong ids)
//   severity_q1/q2/q3                the severities that split the marker frames into quarters
//   <setup>_recall                   share of readable marker frames whose every gate id was read
//   <setup>_recall_q1..q4            the same per quarter of severity, mildest first
//   <setup>_recall_<band>            the same per size band of the smallest gate marker's side
//   <setup>_recall_<degradation>     the same per extra degradation (plain: none)
//   <setup>_wrong_ids, <setup>_wrong_id_frames   ids reported that a frame does not show
//   <setup>_median_ms, <setup>_p95_ms, <setup>_cpu_median_ms, <setup>_cpu_p95_ms
//                                    per frame on one OpenCV thread, wall clock and thread CPU
//   ours_misses_reference_hits       frames the reference read and ours did not
//   pipeline_<threads>_<cv>_*        three views offered a frame every 33 ms with detection on:
//                                    view_fps_min, latency_p50_ms / latency_p95_ms (submit to
//                                    result on the UI thread), dropped_pct (refused while busy);
//                                    <threads> is own_threads (one per worker) or shared_pool2,
//                                    <cv> is cv1 (one OpenCV thread) or cvdefault
//
// bench_detector [--smoke] [--set check|tune|retune|unseen|fresh] [--frames N] [--seconds S]
// [--only ours|reference]
//                [--no-pipeline] [--list-misses] [--why-missed] [--from DIR]
// --why-missed prints, per gate marker ours missed, the stage that lost it (sets rendered in
// memory only: they know where each marker lies).
// --from DIR measures on a set written by `aruco-eval --write-set` instead of rendering one.
#include <QCoreApplication>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <opencv2/core/utility.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "miss_reasons.h"
#include "pipeline_run.h"
#include "setup_comparison.h"

namespace {

int wholeNumber(const char* text, int fallback) {
  int value = 0;
  const std::string_view s = text;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() && end == s.data() + s.size() && value > 0 ? value : fallback;
}

double share(int found, int frames) {
  return frames ? double(found) / frames : 0;
}

void printScore(const char* prefix, const SetupScore& score, bool listMisses) {
  std::printf("%s_recall=%.4f\n", prefix, score.recall());
  for (std::size_t q = 0; q < 4; ++q)
    std::printf("%s_recall_q%zu=%.4f\n", prefix, q + 1,
                share(score.quartileFound[q], score.quartileFrames[q]));
  for (std::size_t b = 0; b < 4; ++b)
    std::printf("%s_recall_%s=%.4f\n", prefix, sizeBandName(b),
                share(score.bandFound[b], score.bandFrames[b]));
  for (const auto& [name, counts] : score.byDegradation)
    std::printf("%s_recall_%s=%.4f\n", prefix, name.c_str(), share(counts[1], counts[0]));
  std::printf("%s_wrong_ids=%d\n%s_wrong_id_frames=%d\n", prefix, score.wrongIds, prefix,
              score.wrongIdFrames);
  std::printf("%s_median_ms=%.3f\n%s_p95_ms=%.3f\n", prefix, score.timing.medianMs, prefix,
              score.timing.p95Ms);
  std::printf("%s_cpu_median_ms=%.3f\n%s_cpu_p95_ms=%.3f\n", prefix, score.cpuTiming.medianMs,
              prefix, score.cpuTiming.p95Ms);
  if (listMisses) {
    for (const std::string& name : score.misses) std::printf("%s_miss=%s\n", prefix, name.c_str());
    for (const std::string& name : score.wrong) std::printf("%s_wrong=%s\n", prefix, name.c_str());
  }
}

void printMissReasons(const std::vector<MissReason>& reasons) {
  std::map<std::string, int> byStage;
  int fromTrueCorners = 0, blurredFromTrueCorners = 0;
  for (const MissReason& r : reasons) {
    std::printf(
        "ours_why=%s\tid %d\t%s\tside %.0f px\tblur %.2f cells\t%s\ttrue corners:%s%s\t"
        "blur-modelled from a candidate at reduction %d\n",
        r.frame.c_str(), r.id, r.stage.c_str(), r.sidePx, r.blurCells, r.degradation.c_str(),
        r.readsFromTrueCorners ? " levelled" : "",
        r.readsBlurredFromTrueCorners ? " blur-modelled" : "", r.readsBlurredFromCandidate);
    ++byStage[r.stage];
    fromTrueCorners += r.readsFromTrueCorners;
    blurredFromTrueCorners += r.readsBlurredFromTrueCorners;
  }
  for (const auto& [stage, count] : byStage)
    std::printf("ours_missed_%s=%d\n", stage.c_str(), count);
  std::printf("ours_missed_reading_from_true_corners=%d\n", fromTrueCorners);
  std::printf("ours_missed_blur_modelled_from_true_corners=%d\n", blurredFromTrueCorners);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  eval_set::Settings settings = eval_set::checkSettings();
  int frames = 0, seconds = 5;
  bool smoke = false, pipeline = true, listMisses = false, whyMissed = false;
  std::optional<DetectorSetup> only;
  std::optional<std::string> from;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--smoke") {
      smoke = true;
    } else if (arg == "--set" && hasValue &&
               (argv[i + 1] == std::string_view("check") ||
                argv[i + 1] == std::string_view("tune") ||
                argv[i + 1] == std::string_view("retune") ||
                argv[i + 1] == std::string_view("unseen") ||
                argv[i + 1] == std::string_view("fresh"))) {
      settings = eval_set::settingsByName(argv[++i]);
    } else if (arg == "--frames" && hasValue) {
      frames = wholeNumber(argv[++i], frames);
    } else if (arg == "--seconds" && hasValue) {
      seconds = wholeNumber(argv[++i], seconds);
    } else if (arg == "--only" && hasValue) {
      const std::string_view name = argv[++i];
      only = name == "reference" ? DetectorSetup::reference : DetectorSetup::app;
    } else if (arg == "--from" && hasValue) {
      from = argv[++i];
    } else if (arg == "--no-pipeline") {
      pipeline = false;
    } else if (arg == "--list-misses") {
      listMisses = true;
    } else if (arg == "--why-missed") {
      whyMissed = true;
    } else {
      std::fprintf(
          stderr,
          "usage: bench_detector [--smoke] [--set check|tune|retune|unseen|fresh] [--frames N]"
          " [--seconds S] [--only ours|reference] [--no-pipeline] [--list-misses]"
          " [--why-missed] [--from DIR]\n");
      return 2;
    }
  }
  if (smoke) frames = 40;
  if (frames > 0) settings.frames = frames;
  const auto pipelineTime =
      smoke ? std::chrono::milliseconds(300) : std::chrono::milliseconds(seconds * 1000);

  const std::vector<ScoredFrame> set = from ? loadScoredSet(*from) : renderScoredSet(settings);
  if (from) settings.name = std::filesystem::path(*from).filename().string();
  std::vector<ScoredFrame> markerFrames;
  int marker = 0, unreadable = 0;
  for (const ScoredFrame& f : set) {
    if (f.gateIds.empty()) continue;
    ++marker;
    unreadable += !f.readable;
    markerFrames.push_back(f);
  }
  const std::array<double, 3> edges = severityQuartiles(set);
  std::printf("set=%s\nframes=%zu\nmarker_frames=%d\nunreadable_frames=%d\n", settings.name.c_str(),
              set.size(), marker, unreadable);
  std::printf("severity_q1=%.3f\nseverity_q2=%.3f\nseverity_q3=%.3f\n", edges[0], edges[1],
              edges[2]);

  const int defaultThreads = cv::getNumThreads();
  cv::setNumThreads(1);
  bool failed = false;
  std::optional<SetupScore> reference, ours;
  if (!only || *only == DetectorSetup::reference) {
    reference = scoreSetup(DetectorSetup::reference, set, edges);
    printScore("reference", *reference, listMisses);
    failed |= reference->found == 0;
  }
  if (!only || *only == DetectorSetup::app) {
    ours = scoreSetup(DetectorSetup::app, set, edges);
    printScore("ours", *ours, listMisses);
    failed |= ours->found == 0;
    if (whyMissed) printMissReasons(explainMisses(set, ours->misses));
  }
  if (reference && ours) {
    int misses = 0;
    for (const std::string& name : reference->hits) misses += !ours->hits.count(name);
    std::printf("ours_misses_reference_hits=%d\n", misses);
  }
  if (!pipeline || markerFrames.empty()) return failed ? 1 : 0;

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
      // Views that get no result mean a broken measurement.
      failed |= f.viewFpsMin <= 0;
    }
  }
  return failed ? 1 : 0;
}
