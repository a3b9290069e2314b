#include "app/vision/blurred_marker.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

const cv::aruco::Dictionary& dictionary() {
  static const cv::Ptr<cv::aruco::Dictionary> d =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100);
  return *d;
}

struct Blurred {
  cv::Mat gray;
  std::vector<cv::Point2f> quad;  // the black square's corners, the marker's order
};

// A printed 4 × 4 pattern (`cells` row-major, 1 white) with a quiet zone of one cell on a dark
// background, turned by `roll` degrees, blurred along a line of `blurCells` cells at `angle`,
// under grain of `noise` levels and JPEG at quality 60.
Blurred blurredPicture(const cv::Mat& cells, double side, double roll, double blurCells,
                       double angle, int dark, int light, double noise, std::uint64_t seed) {
  constexpr int kCell = 40;
  cv::Mat print(8 * kCell, 8 * kCell, CV_8UC1, cv::Scalar(light));
  print(cv::Rect(kCell, kCell, 6 * kCell, 6 * kCell)).setTo(dark);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (cells.at<uchar>(y, x))
        print(cv::Rect((x + 2) * kCell, (y + 2) * kCell, kCell, kCell)).setTo(light);
  const cv::Point2f centre(320, 240);
  const double r = roll * CV_PI / 180, half = side / 2 * 8 / 6;
  std::vector<cv::Point2f> outer;
  for (const cv::Point2f corner : {cv::Point2f(-1, -1), {1, -1}, {1, 1}, {-1, 1}}) {
    const double x = corner.x * half, y = corner.y * half;
    outer.push_back(centre + cv::Point2f(float(x * std::cos(r) - y * std::sin(r)),
                                         float(x * std::sin(r) + y * std::cos(r))));
  }
  const cv::Point2f printCorners[4] = {{0, 0},
                                       {float(print.cols), 0},
                                       {float(print.cols), float(print.rows)},
                                       {0, float(print.rows)}};
  const cv::Mat h = cv::getPerspectiveTransform(printCorners, outer.data());
  Blurred b;
  b.gray = cv::Mat(480, 640, CV_8UC1, cv::Scalar(70));
  cv::warpPerspective(print, b.gray, h, b.gray.size(), cv::INTER_AREA, cv::BORDER_TRANSPARENT);
  const std::vector<cv::Point2f> square = {{float(kCell), float(kCell)},
                                           {float(7 * kCell), float(kCell)},
                                           {float(7 * kCell), float(7 * kCell)},
                                           {float(kCell), float(7 * kCell)}};
  cv::perspectiveTransform(square, b.quad, h);
  const double length = blurCells * side / 6;
  if (length > 1) {
    const int size = int(std::ceil(length)) | 1;
    cv::Mat kernel(size, size, CV_32F, cv::Scalar(0));
    const double a = angle * CV_PI / 180;
    const cv::Point2f mid(float(size / 2), float(size / 2));
    cv::line(kernel,
             mid - cv::Point2f(float(length / 2 * std::cos(a)), float(length / 2 * std::sin(a))),
             mid + cv::Point2f(float(length / 2 * std::cos(a)), float(length / 2 * std::sin(a))),
             cv::Scalar(1), 1, cv::LINE_AA);
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(b.gray, b.gray, -1, kernel);
  }
  cv::RNG rng(seed);
  cv::Mat grain(b.gray.size(), CV_32F);
  rng.fill(grain, cv::RNG::NORMAL, 0, noise);
  cv::Mat noisy;
  b.gray.convertTo(noisy, CV_32F);
  noisy += grain;
  noisy.convertTo(b.gray, CV_8UC1);
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", b.gray, jpeg, {cv::IMWRITE_JPEG_QUALITY, 60});
  b.gray = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
  return b;
}

cv::Mat markerCells(int id) {
  return cv::aruco::Dictionary::getBitsFromByteList(dictionary().bytesList.rowRange(id, id + 1), 4);
}

}  // namespace

// Catches small markers lost to a blur of 1.2 to 1.5 cells in any direction (their black border
// and dark cells take on the light around them, so reading each cell's own level fails), and a
// reading that turns them into another id or reports the corners turned.
TEST(BlurredMarker, ReadsSmallMarkersBlurredByUpToACellAndAHalf) {
  struct Case {
    int id;
    double side, roll, blurCells, angle;
    int dark, light;
    double noise;
  };
  const Case cases[] = {
      {7, 48, 10, 1.2, 0, 30, 210, 4},     {23, 56, 200, 1.4, 90, 20, 200, 6},
      {42, 42, 45, 1.3, 45, 50, 220, 3},   {61, 64, 300, 1.5, 120, 40, 190, 5},
      {88, 52, 95, 1.45, 160, 10, 230, 8}, {3, 60, 135, 1.0, 30, 60, 200, 6},
  };
  for (const Case& c : cases) {
    const Blurred b = blurredPicture(markerCells(c.id), c.side, c.roll, c.blurCells, c.angle,
                                     c.dark, c.light, c.noise, std::uint64_t(c.id));
    const std::optional<ShadedRead> read =
        readBlurredMarker(b.gray, b.quad, dictionary(), c.noise, 30);
    ASSERT_TRUE(read.has_value()) << "id " << c.id;
    EXPECT_EQ(read->id, c.id);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_LT(cv::norm(read->corners[i] - b.quad[i]), 1.0) << "id " << c.id << " corner " << i;
  }
}

// Catches wrong ids: a pattern one cell away from a marker of the table (a marker of a larger
// dictionary, or a misread cell), a checkered patch and a plain dark square give nothing however
// they are blurred.
TEST(BlurredMarker, GivesNothingForPatternsThatAreNoMarkerOfTheTable) {
  std::vector<cv::Mat> patterns;
  for (const int id : {5, 17, 33, 71}) {
    for (int flip = 0; flip < 16; flip += 5) {
      cv::Mat cells = markerCells(id).clone();
      cells.at<uchar>(flip / 4, flip % 4) ^= 1;
      int found = -1, rotation = 0;
      if (!dictionary().identify(cells, found, rotation, 0)) patterns.push_back(cells);
    }
  }
  cv::Mat checkered(4, 4, CV_8UC1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checkered.at<uchar>(y, x) = uchar((x + y) % 2);
  patterns.push_back(checkered);
  patterns.push_back(cv::Mat::zeros(4, 4, CV_8UC1));
  ASSERT_GE(patterns.size(), 10u);
  int seed = 0;
  for (const cv::Mat& cells : patterns) {
    for (const double blur : {0.0, 0.8, 1.4}) {
      ++seed;
      const Blurred b = blurredPicture(cells, 54, 25 + 40 * seed, blur, 30 * seed, 30, 210, 4,
                                       std::uint64_t(seed));
      EXPECT_FALSE(readBlurredMarker(b.gray, b.quad, dictionary(), 4, 30).has_value())
          << "pattern " << seed << " blur " << blur;
    }
  }
}
