#pragma once

#include <array>
#include <opencv2/aruco.hpp>
#include <string>
#include <vector>

#include "app/vision/bgr_frame.h"
#include "app/vision/detector_setup.h"

/// One marker read in a frame: its id and where it lies.
struct DetectedMarker {
  int id = -1;
  /// The corners of the marker's black square in frame pixels, in the marker's own order
  /// (top-left, top-right, bottom-right, bottom-left of the printed marker).
  std::array<cv::Point2f, 4> corners{};

  /// The mean length of the four edges, in pixels.
  double side() const;
  /// The mean of the four corners.
  cv::Point2f centre() const;
};

/// What one frame's detection found.
struct MarkerDetection {
  /// Marker ids (DICT_4X4_100) in the detector's order; empty when none was found.
  std::vector<int> ids;
  /// The same markers with their corners: `markers[i].id == ids[i]`.
  std::vector<DetectedMarker> markers;
  /// Empty on success; otherwise why the frame was refused (bad size) or detection failed.
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Finds the ArUco markers (DICT_4X4_100) in camera frames: the one detection function that the
/// vision worker, aruco-eval and the benchmark all run.
///
/// The application set-up (the default), in order: a static (no-signal) picture is skipped at
/// once and heavy grain is blurred lightly; while tracking, the previous frame's markers are
/// looked for in their neighbourhood at full resolution with three threshold windows; one
/// adaptive-threshold pass over the whole picture finds small and sharp markers, and candidates
/// too small to read are enlarged and read again; passes over the picture at half and at quarter
/// resolution, with a wider window and a lower threshold, find large, blurred, dark and
/// washed-out markers, and their candidates that fail to read are read once more with the
/// lighting across them levelled (glare, shadows): as found, shrunk and grown a little (a blurred
/// outline), and in each field of the frame alone (interlace combing); a few that still fail, and
/// quarter-resolution ids the levelled reading refuses at full resolution, are read with the blur
/// modelled and the outline refined (small markers blurred by up to a cell and a half). Bits are
/// never corrected, and a marker whose cells do not stand out from the picture's noise is
/// dropped, so grain never becomes an id.
///
/// Not thread-safe: it keeps scratch pictures and the previous frame's markers between calls.
/// Use one detector per thread (each vision worker owns one).
class MarkerDetector {
 public:
  explicit MarkerDetector(DetectorSetup setup = DetectorSetup::app);

  /// Detects in a frame as the camera plug-in delivers it (bytes blue, green, red). A frame
  /// whose byte count is not width × height × 3 is refused with an error and not read.
  MarkerDetection detect(const BgrFrameRef& frame);
  /// Detects in an 8-bit gray picture.
  std::vector<DetectedMarker> detectGray(const cv::Mat& gray);

  /// For video: when on, each frame is first searched around the markers of the previous frame at
  /// full resolution. Off by default (independent pictures).
  void setTracking(bool on);
  bool tracking() const { return tracking_; }

  DetectorSetup setup() const { return setup_; }

 private:
  bool standsOut(const cv::Mat& gray, const std::vector<cv::Point2f>& corners, int id,
                 double noiseSigma) const;
  std::vector<DetectedMarker> detectFrame(const cv::Mat& gray);
  std::vector<DetectedMarker> detectIn(const cv::Mat& gray, double noiseSigma);
  void detectCoarse(const cv::Mat& gray, double noiseSigma, int factor,
                    std::vector<DetectedMarker>& found);
  void rescueSmall(const cv::Mat& gray, const std::vector<std::vector<cv::Point2f>>& rejected,
                   const std::vector<cv::Rect>& markers, double noiseSigma,
                   std::vector<DetectedMarker>& found);
  std::vector<DetectedMarker> searchNearPrevious(const cv::Mat& gray, double noiseSigma);

  DetectorSetup setup_;
  bool tracking_ = false;
  std::vector<DetectedMarker> previous_;  // the last frame's markers, while tracking
  cv::Ptr<cv::aruco::Dictionary> dictionary_;
  cv::Ptr<cv::aruco::DetectorParameters> parameters_;
  cv::Ptr<cv::aruco::DetectorParameters> coarseParameters_;
  cv::Ptr<cv::aruco::DetectorParameters> trackingParameters_;
  cv::Ptr<cv::aruco::DetectorParameters> rescueParameters_;
  int blurredTries_ = 0;  // blur-modelled readings in this frame
  cv::Mat gray_;          // scratch: the frame in gray
  cv::Mat smoothed_;      // scratch: a grainy frame blurred
  cv::Mat enlarged_;      // scratch: a small candidate enlarged
  cv::Mat half_;          // scratch: the frame at half or quarter resolution
};
