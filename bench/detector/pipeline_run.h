#pragma once

#include <chrono>
#include <vector>

#include "setup_comparison.h"

/// How three camera views fared with their vision workers at 30 frames a second.
struct PipelineFigures {
  double viewFpsMin = 0;    // results per second of the slowest view
  double latencyP50Ms = 0;  // from submit to the result on the UI thread
  double latencyP95Ms = 0;
  double droppedPct = 0;  // frames refused because the view's previous one was in flight
};

/// Three vision workers, each offered a frame every 33 ms for `duration` with detection on,
/// results taken on this thread as the UI thread takes them. With `sharedPoolThreads` 0 each
/// worker has a thread of its own; otherwise they share a pool of that many threads.
PipelineFigures runPipeline(const std::vector<ScoredFrame>& frames, int sharedPoolThreads,
                            std::chrono::milliseconds duration);
