/*
 * Sorts its own copy of the times and reads both figures from it by position.
 */
#include "app/vision/timing_summary.h"

#include <algorithm>
#include <cmath>

TimingSummary summariseTimes(std::vector<double> times) {
  if (times.empty()) return {};
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  TimingSummary summary;
  summary.medianMs = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  // The rank counts from 1: 10 times give 10, so index 9.
  const auto rank = std::size_t(std::ceil(0.95 * double(n)));
  summary.p95Ms = times[std::max<std::size_t>(rank, 1) - 1];
  return summary;
}
