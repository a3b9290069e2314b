#include "app/vision/detector_setup.h"

namespace {

// Bit reading shared by both passes of the application set-up.
void setStrictBits(cv::aruco::DetectorParameters& p) {
  // Never correct a bit: with 16 bits per marker one corrected bit turns noise into an id.
  p.errorCorrectionRate = 0;
  // At most two of the twenty border cells may read white (a glint, a tear line).
  p.maxErroneousBitsInBorderRate = 0.1;
  // A candidate whose cells barely differ is not read at all.
  p.minOtsuStdDev = 10;
  // Read each cell from its centre only: blur, JPEG ringing and combing smear cell edges, and
  // at two to three pixels per cell the default margin reads the neighbours.
  p.perspectiveRemoveIgnoredMarginPerCell = 0.3;
  p.cornerRefinementMethod = cv::aruco::CORNER_REFINE_NONE;  // the outline's corners are kept
  // A near marker's black square can reach the picture's edge while its quiet zone runs off it;
  // the library's default of 3 pixels (12 frame pixels at quarter resolution) dropped it.
  p.minDistanceToBorder = 0;
}

}  // namespace

cv::Ptr<cv::aruco::DetectorParameters> detectorParameters(DetectorSetup setup) {
  cv::Ptr<cv::aruco::DetectorParameters> p = cv::aruco::DetectorParameters::create();
  if (setup == DetectorSetup::reference) {
    p->adaptiveThreshWinSizeMin = 3;
    p->adaptiveThreshWinSizeMax = 23;
    p->adaptiveThreshWinSizeStep = 10;
    p->minMarkerPerimeterRate = 0.05;
    p->maxMarkerPerimeterRate = 4.0;
    p->polygonalApproxAccuracyRate = 0.03;
    p->minDistanceToBorder = 3;
    p->cornerRefinementMethod = cv::aruco::CORNER_REFINE_APRILTAG;
    return p;
  }
  // One threshold window of 9 pixels fits markers from 8 pixels to the whole picture; each
  // further window costs a full threshold and contour pass.
  p->adaptiveThreshWinSizeMin = 9;
  p->adaptiveThreshWinSizeMax = 9;
  // A higher constant keeps analog grain out of the binary picture; marker cells differ by far
  // more.
  p->adaptiveThreshConstant = 15;
  // Markers under 7 pixels cannot be read, and their candidates are mostly grain.
  p->minMarkerPerimeterRate = 0.04;
  // Small, blurred squares come out of the contour with ragged edges.
  p->polygonalApproxAccuracyRate = 0.05;
  setStrictBits(*p);
  return p;
}

cv::Ptr<cv::aruco::DetectorParameters> coarseParameters() {
  // At half resolution a window of 13 pixels spans 26 of the frame (52 at quarter resolution):
  // it fits large markers' cells and the blur of a fast pass, which both shrink in pixels. A low
  // constant keeps the edges of dark, washed-out and blurred markers; area averaging has already
  // halved the grain that it lets through. Markers under about 16 pixels are left to the
  // full-resolution pass.
  cv::Ptr<cv::aruco::DetectorParameters> p = cv::aruco::DetectorParameters::create();
  p->adaptiveThreshWinSizeMin = 13;
  p->adaptiveThreshWinSizeMax = 13;
  p->adaptiveThreshConstant = 4;
  p->minMarkerPerimeterRate = 0.1;
  p->polygonalApproxAccuracyRate = 0.05;
  setStrictBits(*p);
  return p;
}

cv::Ptr<cv::aruco::DetectorParameters> trackingParameters() {
  // The neighbourhood of a marker seen in the previous frame is small, so it can afford what the
  // whole picture cannot: three threshold windows at full resolution, from the cells of a small
  // marker to the blur of a large one flying past, and a low constant for a fading picture.
  cv::Ptr<cv::aruco::DetectorParameters> p = cv::aruco::DetectorParameters::create();
  p->adaptiveThreshWinSizeMin = 7;
  p->adaptiveThreshWinSizeMax = 27;
  p->adaptiveThreshWinSizeStep = 10;
  p->adaptiveThreshConstant = 5;
  p->minMarkerPerimeterRate = 0.1;
  p->polygonalApproxAccuracyRate = 0.05;
  setStrictBits(*p);
  return p;
}

cv::Ptr<cv::aruco::DetectorParameters> rescueParameters() {
  // The enlarged crop holds one candidate: the library's threshold windows, and a minimum size
  // that keeps the crop's own grain out.
  cv::Ptr<cv::aruco::DetectorParameters> p = cv::aruco::DetectorParameters::create();
  p->minMarkerPerimeterRate = 0.2;
  setStrictBits(*p);
  return p;
}
