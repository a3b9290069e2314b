#pragma once

#include <filesystem>
#include <ostream>

#include "app/vision/detector_setup.h"

/// Runs detection over every `*.png` of `dir` in name order with `threads` threads (one detector
/// and one OpenCV thread each) and prints `NAME<TAB>IDS<TAB>MS` per file, then
/// `frames=N median_ms=X p95_ms=Y`. A file that does not load is reported on `errors` and left
/// out of the figures. Returns the process exit code: 0, or 1 when a file failed or there was
/// nothing to measure.
int runEvaluation(const std::filesystem::path& dir, int threads, DetectorSetup setup,
                  std::ostream& out, std::ostream& errors);

/// Runs detection with tracking on over every frame of the video file `file` in order (one
/// thread) and prints `INDEX<TAB>IDS<TAB>MS` per frame (INDEX from 0), then
/// `frames=N median_ms=X p95_ms=Y`. Returns 0, or 1 when the file cannot be decoded (said on
/// `errors`; the frames read before count) or holds no frame.
int runVideoEvaluation(const std::filesystem::path& file, DetectorSetup setup, std::ostream& out,
                       std::ostream& errors);
