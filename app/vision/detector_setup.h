#pragma once

#include <opencv2/aruco.hpp>

/// Which ArUco set-up a MarkerDetector runs.
enum class DetectorSetup {
  /// The application's: a pass at full resolution for small markers, passes at half and quarter
  /// resolution for large, blurred and faint ones, a plane-levelled reading for glare, strict bit
  /// checks, a rescue pass for tiny markers and a contrast
  /// check against the picture's noise. Fast, and reads no wrong ids on noisy analog pictures.
  app,
  /// Three threshold windows (3, 13, 23) and AprilTag corner refinement: slow, and on noisy
  /// pictures it now and then reads an id that is not there. Kept only so the benchmark can
  /// measure the application's set-up against it.
  reference,
};

/// The ArUco parameters of the first pass of `setup` over the whole picture.
cv::Ptr<cv::aruco::DetectorParameters> detectorParameters(DetectorSetup setup);
/// The parameters of the application set-up's passes over the picture at half and at quarter
/// resolution.
cv::Ptr<cv::aruco::DetectorParameters> coarseParameters();
/// The parameters of the search around the previous frame's markers, while tracking.
cv::Ptr<cv::aruco::DetectorParameters> trackingParameters();
/// The parameters of the application set-up's rescue pass over an enlarged small candidate.
cv::Ptr<cv::aruco::DetectorParameters> rescueParameters();
