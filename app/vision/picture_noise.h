#pragma once

#include <opencv2/core.hpp>

/// How noisy a gray camera picture is, measured on its central half (always inside the picture,
/// whatever black bands the fit into 640 × 480 left).
struct PictureNoise {
  /// Estimated standard deviation of the pixel noise, in gray levels. Scene edges add a little,
  /// so it errs on the high side.
  double sigma = 0;
  /// The picture is static: fine grain dominates it and pixels two rows apart are no more alike
  /// than any two pixels, as when an analog link has lost its signal. No marker can be read.
  bool noSignal = false;
};

/// Measures `gray` (8-bit, one channel) from every fourth row pair of its central half: cheap
/// (about 40,000 pixel reads at 640 × 480).
PictureNoise measurePictureNoise(const cv::Mat& gray);
