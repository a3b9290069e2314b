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

// Catches a reused frame that keeps an earlier picture where the bars of a narrower one go, and a
// frame refilled while a holder still reads it (frames are reused once given back, not zeroed).
TEST(FrameFitterTest, ReusedFramesKeepNothingOfEarlierPicturesAndHeldOnesStay) {
  const auto solid = [](int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bgra.size(); i += 4)
      bgra[i] = b, bgra[i + 1] = g, bgra[i + 2] = r, bgra[i + 3] = 255;
    return bgra;
  };
  static const std::uint8_t kWhite[3] = {250, 251, 252}, kRed[3] = {0, 0, 200},
                            kBlue[3] = {200, 0, 0};
  const auto white = solid(640, 480, 250, 251, 252);
  const auto red = solid(1280, 720, 0, 0, 200);    // bars above and below
  const auto blue = solid(960, 960, 200, 0, 0);    // bars left and right
  const auto green = solid(1280, 720, 0, 200, 0);  // bars above and below
  const auto hairline = solid(1, 10000, 9, 9, 9);  // thinner than a pixel: all black
  FrameFitter fitter;
  struct Step {
    const char* name;
    const std::vector<std::uint8_t>* picture;
    int width, height;
    FitRect rect;
    const std::uint8_t* colour;
  };
  const Step steps[] = {
      {"white fills", &white, 640, 480, {0, 0, 640, 480}, kWhite},
      {"red after white", &red, 1280, 720, {0, 60, 640, 360}, kRed},
      {"blue after red", &blue, 960, 960, {80, 0, 480, 480}, kBlue},
      {"white after blue", &white, 640, 480, {0, 0, 640, 480}, kWhite},
      {"hairline after white", &hairline, 1, 10000, {}, kWhite},
  };
  // Each frame is given back before the next fit, so the same memory is filled every time.
  const std::vector<std::uint8_t>* first = nullptr;
  for (const Step& s : steps) {
    const auto frame = fitter.fit({s.picture->data(), s.width, s.height, s.width * 4});
    if (!first) first = frame.get();
    EXPECT_EQ(frame.get(), first) << s.name << ": a frame nobody holds is filled again";
    EXPECT_TRUE(testing::fittedAs(*frame, s.rect, testing::solidIn(s.colour))) << s.name;
  }

  // Frames still held are never written: each keeps its own picture.
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> held;
  for (int i = 0; i < 6; ++i) {
    const auto& picture = i % 2 ? white : green;
    held.push_back(fitter.fit(
        {picture.data(), i % 2 ? 640 : 1280, i % 2 ? 480 : 720, (i % 2 ? 640 : 1280) * 4}));
  }
  static const std::uint8_t kGreen[3] = {0, 200, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(testing::fittedAs(*held[std::size_t(i)],
                                  i % 2 ? FitRect{0, 0, 640, 480} : FitRect{0, 60, 640, 360},
                                  testing::solidIn(i % 2 ? kWhite : kGreen)))
        << "held frame " << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(held[std::size_t(i)], held[std::size_t(j)]);
  }
}

}  // namespace
}  // namespace camhive
