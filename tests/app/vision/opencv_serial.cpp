// OpenCV's parallel loops run on TBB workers that ThreadSanitizer cannot see into; this test
// executable keeps OpenCV on the calling thread (the workers' own threads are unaffected).
#include <opencv2/core/utility.hpp>

namespace {
const bool openCvSerial = [] {
  cv::setNumThreads(1);
  return true;
}();
}  // namespace
