#pragma once

#include <cstdint>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace vision_test {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

/// A marker to draw: its id, the centre and side of its black square in pixels, and the colours
/// (B, G, R) of its dark and its light cells. A light quiet zone of one cell surrounds it.
struct MarkerSpec {
  int id = 0;
  cv::Point centre{320, 240};
  int side = 60;
  cv::Vec3b dark{20, 20, 20};
  cv::Vec3b light{235, 235, 235};
};

/// A 640 × 480 frame as the camera plug-in delivers it (bytes B, G, R, rows packed) showing
/// `markers` on a plain backdrop. The vector holds exactly width × height × 3 bytes.
inline std::vector<std::uint8_t> frameWith(const std::vector<MarkerSpec>& markers,
                                           cv::Vec3b backdrop = {150, 140, 120}) {
  cv::Mat frame(kHeight, kWidth, CV_8UC3, cv::Scalar(backdrop[0], backdrop[1], backdrop[2]));
  const auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100);
  for (const MarkerSpec& m : markers) {
    // Drawn big and scaled down with area averaging, as a camera sees a small marker.
    cv::Mat gray, patch;
    cv::aruco::drawMarker(dictionary, m.id, 240, gray, 1);
    cv::copyMakeBorder(gray, gray, 40, 40, 40, 40, cv::BORDER_CONSTANT, cv::Scalar(255));
    const int patchSide = m.side * 8 / 6;
    cv::resize(gray, gray, cv::Size(patchSide, patchSide), 0, 0, cv::INTER_AREA);
    patch.create(gray.size(), CV_8UC3);
    for (int y = 0; y < gray.rows; ++y)
      for (int x = 0; x < gray.cols; ++x) {
        const double t = gray.at<uchar>(y, x) / 255.0;
        for (int c = 0; c < 3; ++c)
          patch.at<cv::Vec3b>(y, x)[c] =
              cv::saturate_cast<uchar>(m.dark[c] * (1 - t) + m.light[c] * t);
      }
    patch.copyTo(frame(
        cv::Rect(m.centre.x - patchSide / 2, m.centre.y - patchSide / 2, patchSide, patchSide)));
  }
  return {frame.data, frame.data + frame.total() * 3};
}

/// Frame bytes of a picture (8-bit, 3 channels B, G, R).
inline std::vector<std::uint8_t> bytesOf(const cv::Mat& bgr) {
  const cv::Mat packed = bgr.isContinuous() ? bgr : bgr.clone();
  return {packed.data, packed.data + packed.total() * 3};
}

}  // namespace vision_test
