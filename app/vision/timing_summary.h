#pragma once

#include <vector>

/// The median and 95th percentile of per-frame times, as aruco-eval and the detector benchmark
/// report them.
struct TimingSummary {
  double medianMs = 0;  // the middle time (the mean of the two middle ones for an even count)
  double p95Ms = 0;     // nearest rank: the smallest time that 95 % of the frames do not exceed
};

/// Summarises `times` (milliseconds, any order); zeros when there are none.
TimingSummary summariseTimes(std::vector<double> times);
