#include "camhive/plugin/frame_fitter.h"

#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cstring>

namespace camhive {

FitRect FrameFitter::fitRect(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const double aspect = double(width) / double(height);
  const int w = int(std::min(aspect * frameHeight, double(frameWidth)));
  const int h = int(w / aspect);
  return {(frameWidth - w) / 2, (frameHeight - h) / 2, w, h};
}

namespace {

// Frames kept for reuse; more held at once than this are made new and not kept.
constexpr std::size_t kKeptFrames = 4;

// Clears everything of a 640 × 480 B, G, R frame outside `r`: the bars around the picture.
void clearOutside(std::uint8_t* frame, const FitRect& r) {
  constexpr std::size_t row = FrameFitter::frameWidth * 3;
  std::memset(frame, 0, std::size_t(r.y) * row);
  const std::size_t below = std::size_t(r.y + r.height);
  std::memset(frame + below * row, 0, (FrameFitter::frameHeight - below) * row);
  const std::size_t left = std::size_t(r.x) * 3;
  const std::size_t right = row - left - std::size_t(r.width) * 3;
  if (left == 0 && right == 0) return;
  for (std::size_t y = std::size_t(r.y); y < below; ++y) {
    std::uint8_t* line = frame + y * row;
    std::memset(line, 0, left);
    std::memset(line + row - right, 0, right);
  }
}

}  // namespace

std::shared_ptr<std::vector<std::uint8_t>> FrameFitter::freeFrame() {
  std::unique_ptr<std::vector<std::uint8_t>> frame;
  {
    std::lock_guard lock(pool_->mutex);
    if (!pool_->free.empty()) {
      frame = std::move(pool_->free.back());
      pool_->free.pop_back();
    }
  }
  if (!frame) frame = std::make_unique<std::vector<std::uint8_t>>(frameBytes);
  // The last holder gives the frame back to the pool (or frees it, when the pool is full or its
  // fitter is gone).
  std::weak_ptr<FramePool> pool = pool_;
  return std::shared_ptr<std::vector<std::uint8_t>>(
      frame.release(), [pool](std::vector<std::uint8_t>* given) {
        std::unique_ptr<std::vector<std::uint8_t>> back(given);
        if (const auto kept = pool.lock()) {
          std::lock_guard lock(kept->mutex);
          if (kept->free.size() < kKeptFrames) kept->free.push_back(std::move(back));
        }
      });
}

std::shared_ptr<const std::vector<std::uint8_t>> FrameFitter::fit(const BgraImage& image) {
  std::shared_ptr<std::vector<std::uint8_t>> out = freeFrame();
  const FitRect r = fitRect(image.width, image.height);
  // A picture thinner than one pixel after fitting leaves the frame black.
  if (r.width <= 0 || r.height <= 0 || !image.data) {
    std::fill(out->begin(), out->end(), std::uint8_t(0));
    return out;
  }
  clearOutside(out->data(), r);

  const std::uint8_t* src = image.data;
  int srcStride = image.stride;
  if (image.width != r.width || image.height != r.height) {
    scaled_.resize(std::size_t(r.width) * r.height * 4);
    // libyuv's "ARGB" is B, G, R, A in memory, so the channel order is kept as it is.
    libyuv::ARGBScale(image.data, image.stride, image.width, image.height, scaled_.data(),
                      r.width * 4, r.width, r.height, libyuv::kFilterBox);
    src = scaled_.data();
    srcStride = r.width * 4;
  }
  // "RGB24" in libyuv is B, G, R in memory: the alpha byte is dropped, the order kept.
  std::uint8_t* dst = out->data() + std::size_t(r.y) * frameWidth * 3 + std::size_t(r.x) * 3;
  libyuv::ARGBToRGB24(src, srcStride, dst, frameWidth * 3, r.width, r.height);
  return out;
}

}  // namespace camhive
