#include "camhive/plugin/frame_fitter.h"

#include <gtest/gtest.h>

#include "camhive/support/frame_checks.h"

namespace camhive {
namespace {

struct FitCase {
  const char* name;
  int width, height;
  FitRect rect;
};

// Catches a wrong fit: aspect rounding, centring by integer division, bars on the wrong sides.
TEST(FrameFitterTest, FitRectFollowsTheAspectArithmetic) {
  const FitCase cases[] = {
      {"hd", 1280, 720, {0, 60, 640, 360}},       {"fullHd", 1920, 1080, {0, 60, 640, 360}},
      {"vga", 640, 480, {0, 0, 640, 480}},        {"xga", 1024, 768, {0, 0, 640, 480}},
      {"wxga", 1280, 800, {0, 40, 640, 400}},     {"square", 720, 720, {80, 0, 480, 480}},
      {"wide1366", 1366, 768, {0, 60, 640, 359}}, {"portrait", 480, 640, {140, 0, 360, 480}},
      {"small", 320, 240, {0, 0, 640, 480}},      {"empty", 0, 720, {0, 0, 0, 0}},
      {"hairline", 1, 10000, {320, 240, 0, 0}},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(FrameFitter::fitRect(c.width, c.height), c.rect) << c.name;
}

// Catches reading the padding at the end of source rows (stride ignored) and a picture thinner
// than a pixel corrupting memory instead of leaving the frame black.
TEST(FrameFitterTest, HonoursStrideAndDegeneratePictures) {
  const int width = 64, height = 48, stride = width * 4 + 32;
  std::vector<std::uint8_t> bgra(std::size_t(stride) * height, 0xEE);  // padding is 0xEE
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &bgra[std::size_t(y) * stride + x * 4];
      p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 255;
    }
  FrameFitter fitter;
  const auto frame = fitter.fit({bgra.data(), width, height, stride});
  static const std::uint8_t kColour[3] = {1, 2, 3};
  EXPECT_TRUE(testing::fittedAs(*frame, {0, 0, 640, 480}, testing::solidIn(kColour)));

  const std::vector<std::uint8_t> thin(4 * 10000, 200);
  const auto black = fitter.fit({thin.data(), 1, 10000, 4});
  EXPECT_TRUE(testing::fittedAs(*black, {}, testing::solidIn(kColour)));
}

}  // namespace
}  // namespace camhive
