#include "camhive/plugin/frame_fitter.h"

#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

namespace camhive {

FitRect FrameFitter::fitRect(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const double aspect = double(width) / double(height);
  const int w = int(std::min(aspect * frameHeight, double(frameWidth)));
  const int h = int(w / aspect);
  return {(frameWidth - w) / 2, (frameHeight - h) / 2, w, h};
}

std::shared_ptr<const std::vector<std::uint8_t>> FrameFitter::fit(const BgraImage& image) {
  auto out = std::make_shared<std::vector<std::uint8_t>>(frameBytes, 0);
  const FitRect r = fitRect(image.width, image.height);
  // A picture thinner than one pixel after fitting leaves the frame black.
  if (r.width <= 0 || r.height <= 0 || !image.data) return out;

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
