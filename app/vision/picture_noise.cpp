#include "app/vision/picture_noise.h"

#include <cstdlib>

namespace {
// Mean absolute difference between pixels two rows apart above which a picture can be static;
// a sharp, busy scene stays well below it. Static swings over most of the gray range (pixels
// two rows apart differ by 45 levels and more); the heaviest analog grain that still carries a
// picture (a deviation of 18 levels) differs by about 20, and a blurred marker in it can be read.
constexpr double kStaticDifference = 25;
// Static grain: neighbours differ about 1.4 times as much as pixels differ from the mean. In a
// picture with content neighbours are far more alike (0.7 at most in heavy grain).
constexpr double kStaticRatio = 1.2;
}  // namespace

PictureNoise measurePictureNoise(const cv::Mat& gray) {
  CV_Assert(gray.type() == CV_8UC1);
  const int y0 = gray.rows / 4, y1 = gray.rows * 3 / 4 - 2;
  const int x0 = gray.cols / 4, x1 = gray.cols * 3 / 4;
  if (y1 <= y0 || x1 <= x0) return {};
  // Rows two apart belong to the same field of interlaced video, so combing does not count as
  // noise.
  long long difference = 0, total = 0, count = 0;
  for (int y = y0; y < y1; y += 4) {
    const uchar* row = gray.ptr<uchar>(y);
    const uchar* below = gray.ptr<uchar>(y + 2);
    for (int x = x0; x < x1; ++x) {
      difference += std::abs(int(row[x]) - int(below[x]));
      total += row[x];
    }
    count += x1 - x0;
  }
  const double mean = double(total) / double(count);
  double deviation = 0;
  for (int y = y0; y < y1; y += 4) {
    const uchar* row = gray.ptr<uchar>(y);
    for (int x = x0; x < x1; ++x) deviation += std::abs(row[x] - mean);
  }
  deviation /= double(count);
  const double meanDifference = double(difference) / double(count);
  PictureNoise noise;
  // For independent Gaussian noise of deviation s, two pixels differ by 1.128 s on average.
  noise.sigma = meanDifference / 1.128;
  noise.noSignal = meanDifference > kStaticDifference && meanDifference > kStaticRatio * deviation;
  return noise;
}
