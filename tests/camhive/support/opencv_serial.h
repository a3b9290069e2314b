#pragma once

#include <opencv2/core/utility.hpp>

namespace camhive::testing {

// OpenCV runs its parallel loops on TBB worker threads. TBB is not built with ThreadSanitizer,
// which therefore cannot see how TBB hands data between its workers and would report every
// hand-over as a race. Test executables that run OpenCV keep it on the calling thread; the
// plug-in's own threads are unaffected. Include from exactly one source file.
inline const bool openCvSerial = [] {
  cv::setNumThreads(1);
  return true;
}();

}  // namespace camhive::testing
