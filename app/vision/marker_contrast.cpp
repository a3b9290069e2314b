/*
 * Warps a marker's quad to a flat square of cells, averages each cell's centre, sorts the averages
 * by the expected bits and returns mean white minus mean black.
 */
#include "app/vision/marker_contrast.h"

#include <opencv2/imgproc.hpp>

namespace {
constexpr int kCells = 6;  // 4 data cells and a black border on each side
constexpr int kCellPixels = 8;
constexpr int kCellMargin = 2;  // only the centre of a cell counts: blur smears its edges
}  // namespace

double markerContrast(const cv::Mat& gray, const std::vector<cv::Point2f>& corners,
                      const cv::Mat& bits) {
  CV_Assert(corners.size() == 4 && bits.rows == kCells - 2 && bits.cols == kCells - 2);
  const float side = kCells * kCellPixels;
  const cv::Point2f square[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  cv::Mat canonical;
  // Replicating edge pixels keeps a quad that runs off the picture from sampling black there,
  // which would inflate the contrast.
  cv::warpPerspective(gray, canonical, cv::getPerspectiveTransform(corners.data(), square),
                      cv::Size(int(side), int(side)), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  double white = 0, black = 0;
  int whiteCells = 0, blackCells = 0;
  // 8 - 2 * 2 = 4, so the middle 4 × 4 pixels of each cell count.
  const int inner = kCellPixels - 2 * kCellMargin;
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      const double level = cv::mean(canonical(
          cv::Rect(x * kCellPixels + kCellMargin, y * kCellPixels + kCellMargin, inner, inner)))[0];
      const bool border = x == 0 || y == 0 || x == kCells - 1 || y == kCells - 1;
      // Testing the border first keeps both indices into the bits within 0 to 3.
      if (!border && bits.at<uchar>(y - 1, x - 1)) {
        white += level;
        ++whiteCells;
      } else {
        black += level;
        ++blackCells;
      }
    }
  }
  // Only white can be empty: the 20 border cells always count as black.
  if (whiteCells == 0) return 0;
  return white / whiteCells - black / blackCells;
}
