#include "setup_comparison.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/vision/marker_detector.h"
#include "camhive/plugin/frame_fitter.h"

namespace {
// CPU time of the calling thread, in milliseconds.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

SetupScore scoreSetup(DetectorSetup setup, const std::vector<camhive::VenueFrame>& frames) {
  MarkerDetector detector(setup);
  SetupScore score;
  std::vector<double> times, cpuTimes;
  for (const camhive::VenueFrame& frame : frames) {
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    const MarkerDetection detection =
        detector.detect({frame.bgr.data(), frame.bgr.size(), camhive::FrameFitter::frameWidth,
                         camhive::FrameFitter::frameHeight});
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    cpuTimes.push_back(threadCpuMs() - cpuStart);
    const int shown = frame.truth.markerId;
    for (const int id : detection.ids) score.wrongIds += id != shown;
    if (shown < 0) continue;
    ++score.markerFrames;
    if (std::find(detection.ids.begin(), detection.ids.end(), shown) != detection.ids.end()) {
      ++score.found;
      score.hits.insert(frame.name);
    }
  }
  score.timing = summariseTimes(std::move(times));
  score.cpuTiming = summariseTimes(std::move(cpuTimes));
  return score;
}
