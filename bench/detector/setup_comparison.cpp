/*
 * Builds sets of frames with known gate ids, in memory or from a folder, and scores a detector
 * set-up on them. The severity edges are worked out from the set beforehand and passed in, so two
 * set-ups can be split into the same quarters. Scoring times each detection and sorts the outcome
 * by severity, size band and degradation. Wrong ids count on every frame, while recall uses only
 * readable frames that show a gate marker.
 */
#include "setup_comparison.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <stdexcept>

#include "app/vision/marker_detector.h"

namespace {
// CPU time of the calling thread, in milliseconds.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Seconds and nanoseconds both become milliseconds: 2 s and 500,000 ns give 2000.5.
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
}  // namespace

const char* sizeBandName(std::size_t band) {
  static const char* names[] = {"under64", "64to128", "128to256", "256up"};
  return band < 4 ? names[band] : "?";
}

std::vector<ScoredFrame> renderScoredSet(const eval_set::Settings& settings) {
  std::vector<ScoredFrame> frames;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("bench_detector_" + settings.name);
  eval_set::renderSet(settings, scratch, [&](eval_set::Frame f) {
    ScoredFrame s;
    s.name = f.plan.name;
    // Copies the picture as one run of bytes, which relies on its rows being contiguous with three
    // bytes a pixel.
    s.bgr.assign(f.bgr.data, f.bgr.data + f.bgr.total() * 3);
    s.gateIds = f.gateIds;
    s.readable = f.readable;
    s.severity = f.severity;
    s.side = f.smallestSide;
    s.degradation = eval_set::extraName(f.plan.extra);
    s.blurPx = f.plan.blurLength;
    // Decoys are left out, so a miss is only ever explained for a marker that should have been
    // reported.
    for (const eval_set::PlacedMarker& m : f.plan.markers)
      if (!m.decoy) s.gates.push_back({m.id, m.corners, m.cellPx});
    frames.push_back(std::move(s));
  });
  std::filesystem::remove_all(scratch);
  return frames;
}

std::vector<ScoredFrame> loadScoredSet(const std::filesystem::path& dir) {
  std::ifstream truth(dir / "truth.csv");
  if (!truth) throw std::runtime_error("cannot read " + (dir / "truth.csv").string());
  std::vector<ScoredFrame> frames;
  std::string line;
  std::getline(truth, line);  // the header
  while (std::getline(truth, line)) {
    // file,gate_ids,decoy,side_px,readable,severity,degradation
    std::vector<std::string> fields;
    std::stringstream row(line);
    // An empty field in the middle is kept, but an empty last one is not, so a line ending in a
    // comma has six fields and is refused below.
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    if (fields.size() != 7) throw std::runtime_error("bad truth.csv line: " + line);
    ScoredFrame f;
    // Drops a four-character extension, so that "a1.png" becomes "a1".
    f.name = fields[0].substr(0, fields[0].size() - 4);
    std::stringstream ids(fields[1]);
    // "3;17" gives ids 3 and 17; an empty field gives none, which marks a frame without gate
    // markers.
    for (std::string id; std::getline(ids, id, ';');) f.gateIds.push_back(std::stoi(id));
    f.side = std::stod(fields[3]);
    f.readable = fields[4] == "1";
    f.severity = std::stod(fields[5]);
    f.degradation = fields[6];
    const cv::Mat bgr = cv::imread((dir / fields[0]).string(), cv::IMREAD_COLOR);
    // A file that cannot be read gives an empty picture with 0 rows, so this one test catches both
    // a failed read and a wrong size.
    if (bgr.rows != eval_set::kHeight || bgr.cols != eval_set::kWidth)
      throw std::runtime_error("cannot read " + (dir / fields[0]).string() + " as 640 x 480");
    f.bgr.assign(bgr.data, bgr.data + bgr.total() * 3);
    frames.push_back(std::move(f));
  }
  return frames;
}

std::array<double, 3> severityQuartiles(const std::vector<ScoredFrame>& frames) {
  std::vector<double> severities;
  // The same frames that count for recall in scoreSetup; others would shift the edges and leave
  // the quarters uneven.
  for (const ScoredFrame& f : frames)
    if (!f.gateIds.empty() && f.readable) severities.push_back(f.severity);
  std::sort(severities.begin(), severities.end());
  if (severities.empty()) return {};
  const auto at = [&](double q) {
    // The position is cut down to a whole index: with ten severities, 2.25, 4.5 and 6.75 pick
    // entries 2, 4 and 6. An empty list has returned above, since size() - 1 would wrap.
    return severities[std::size_t(q * double(severities.size() - 1))];
  };
  return {at(0.25), at(0.5), at(0.75)};
}

SetupScore scoreSetup(DetectorSetup setup, const std::vector<ScoredFrame>& frames,
                      const std::array<double, 3>& quartileEdges) {
  MarkerDetector detector(setup);
  SetupScore score;
  std::vector<double> times, cpuTimes;
  for (const ScoredFrame& frame : frames) {
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    const MarkerDetection detection =
        detector.detect({frame.bgr.data(), frame.bgr.size(), eval_set::kWidth, eval_set::kHeight});
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    cpuTimes.push_back(threadCpuMs() - cpuStart);
    int wrong = 0;
    // Counts reports, not distinct ids: the same wrong id reported twice adds two.
    for (const int id : detection.ids)
      wrong += std::find(frame.gateIds.begin(), frame.gateIds.end(), id) == frame.gateIds.end();
    score.wrongIds += wrong;
    if (wrong) {
      ++score.wrongIdFrames;
      score.wrong.insert(frame.name);
    }
    if (frame.gateIds.empty() || !frame.readable) continue;
    const bool read = std::all_of(frame.gateIds.begin(), frame.gateIds.end(), [&](int id) {
      return std::find(detection.ids.begin(), detection.ids.end(), id) != detection.ids.end();
    });
    // Counts the edges at or below the severity, giving 0 to 3. With edges 0.2, 0.4 and 0.6, a
    // severity of 0.4 falls in quarter 2, the third.
    const std::size_t quartile =
        std::size_t(std::upper_bound(quartileEdges.begin(), quartileEdges.end(), frame.severity) -
                    quartileEdges.begin());
    // Finds the last band that starts at or below the side: 64 gives band 1 and 300 gives band 3.
    // The side must not be negative, or the index would fall below 0.
    const std::size_t band =
        std::size_t(std::upper_bound(kSizeBandFrom.begin(), kSizeBandFrom.end(), frame.side) -
                    kSizeBandFrom.begin() - 1);
    ++score.markerFrames;
    ++score.quartileFrames[quartile];
    ++score.bandFrames[band];
    ++score.byDegradation[frame.degradation][0];
    if (read) {
      ++score.found;
      ++score.quartileFound[quartile];
      ++score.bandFound[band];
      ++score.byDegradation[frame.degradation][1];
      score.hits.insert(frame.name);
    } else {
      score.misses.insert(frame.name);
    }
  }
  score.timing = summariseTimes(std::move(times));
  score.cpuTiming = summariseTimes(std::move(cpuTimes));
  return score;
}
