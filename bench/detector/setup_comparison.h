#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/vision/detector_setup.h"
#include "app/vision/timing_summary.h"
#include "camhive/plugin/virtual/venue_frame_set.h"

/// How one detector set-up did on a frame set with ground truth.
struct SetupScore {
  int markerFrames = 0;        // frames that show a marker
  int found = 0;               // of those, frames whose ids include the marker shown
  int wrongIds = 0;            // ids reported that the frame does not show (any frame)
  std::set<std::string> hits;  // names of the frames counted in `found`
  TimingSummary timing;        // per-frame detection time (wall clock)
  TimingSummary cpuTiming;     // the same in the thread's CPU time: less inflated on a busy machine

  double recall() const { return markerFrames ? double(found) / markerFrames : 0; }
};

/// Runs `setup` over `frames`, timing each detection from the BGR bytes on.
SetupScore scoreSetup(DetectorSetup setup, const std::vector<camhive::VenueFrame>& frames);
