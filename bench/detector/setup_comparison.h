#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <opencv2/core/types.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/vision/detector_setup.h"
#include "app/vision/timing_summary.h"
#include "eval_set.h"

/// A gate marker as the generator placed it (known only for sets rendered in memory).
struct GateTruth {
  int id = -1;
  std::array<cv::Point2f, 4> corners{};  // the black square, frame pixels, the marker's order
  double cellPx = 0;
};

/// What one frame of an evaluation set shows, and the frame itself.
struct ScoredFrame {
  std::string name;
  std::vector<std::uint8_t> bgr;  // 640 × 480 × 3
  std::vector<int> gateIds;       // ids a detector should report
  bool readable = true;
  double severity = 0;
  double side = 0;  // the smallest gate marker's side, pixels
  std::string degradation;
  std::vector<GateTruth> gates;  // empty for a set loaded from files
  double blurPx = 0;             // the motion blur's length
};

/// The frames of `settings`' set, rendered in memory.
std::vector<ScoredFrame> renderScoredSet(const eval_set::Settings& settings);

/// The frames of a set written by `aruco-eval --write-set` into `dir` (its truth.csv and PNGs).
std::vector<ScoredFrame> loadScoredSet(const std::filesystem::path& dir);

/// Size bands of the smallest gate marker's side, in pixels.
constexpr std::array<double, 4> kSizeBandFrom = {0, 64, 128, 256};
const char* sizeBandName(std::size_t band);

/// How one detector set-up did on a set. A marker frame counts as read when every gate id it
/// shows is among the ids reported; frames with an unreadable marker count only for wrong ids.
struct SetupScore {
  int markerFrames = 0, found = 0;
  int wrongIds = 0;       // ids reported that the frame does not show
  int wrongIdFrames = 0;  // frames with at least one
  std::array<int, 4> quartileFrames{}, quartileFound{};     // by severity, mildest first
  std::array<int, 4> bandFrames{}, bandFound{};             // by size band
  std::map<std::string, std::array<int, 2>> byDegradation;  // frames, found
  std::set<std::string> hits, misses, wrong;
  TimingSummary timing;     // per-frame detection time (wall clock)
  TimingSummary cpuTiming;  // the same in the thread's CPU time

  double recall() const { return markerFrames ? double(found) / markerFrames : 0; }
};

/// Runs `setup` over `frames` on this thread, timing each detection from the B, G, R bytes on.
/// `quartileEdges` are the severities that split the readable marker frames into quarters.
SetupScore scoreSetup(DetectorSetup setup, const std::vector<ScoredFrame>& frames,
                      const std::array<double, 3>& quartileEdges);
/// The severities that split the readable marker frames of `frames` into quarters.
std::array<double, 3> severityQuartiles(const std::vector<ScoredFrame>& frames);
