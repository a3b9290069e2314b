#include "setup_comparison.h"

#include <algorithm>
#include <chrono>

#include "app/vision/marker_detector.h"
#include "camhive/plugin/frame_fitter.h"

SetupScore scoreSetup(DetectorSetup setup, const std::vector<camhive::VenueFrame>& frames) {
  MarkerDetector detector(setup);
  SetupScore score;
  std::vector<double> times;
  for (const camhive::VenueFrame& frame : frames) {
    const auto start = std::chrono::steady_clock::now();
    const MarkerDetection detection =
        detector.detect({frame.bgr.data(), frame.bgr.size(), camhive::FrameFitter::frameWidth,
                         camhive::FrameFitter::frameHeight});
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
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
  return score;
}
