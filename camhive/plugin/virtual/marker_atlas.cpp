/*
 * Draws one square board per gate up front, so that rendering a frame only has to look up and warp
 * a finished patch.
 */
#include "camhive/plugin/virtual/marker_atlas.h"

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

namespace camhive {

MarkerAtlas::MarkerAtlas(const std::vector<SyntheticGate>& gates) {
  const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100);
  const int side = patchCells * cellPixels;
  // One white cell on each side: (8 - 6) / 2 * 16 = 16 pixels around a 96-pixel marker.
  const int border = (patchCells - markerCells) / 2 * cellPixels;
  for (const SyntheticGate& gate : gates) {
    cv::Mat grey(side, side, CV_8UC1, cv::Scalar(255));
    if (gate.markerId >= 0 && gate.markerId < dictionary->bytesList.rows) {
      cv::Mat marker;
      cv::aruco::drawMarker(dictionary, gate.markerId, markerCells * cellPixels, marker, 1);
      marker.copyTo(grey(cv::Rect(border, border, marker.cols, marker.rows)));
    }
    cv::Mat bgra;
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    // Blank boards are stored too, which keeps patch positions equal to gate indices.
    patches_.push_back(bgra);
  }
}

const cv::Mat& MarkerAtlas::patch(int gateIndex) const {
  // The index wraps, and the atlas must not be empty; SceneRenderer::render checks gateCount()
  // first.
  return patches_[std::size_t(gateIndex) % patches_.size()];
}

}  // namespace camhive
