#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// The gates' ArUco markers (DICT_4X4_100), drawn once and shared by every synthetic camera.
class MarkerAtlas {
 public:
  static constexpr int cellPixels = 16;
  /// A marker is 6 cells wide (4 data cells and a black border); its patch adds a white cell
  /// of quiet zone around it.
  static constexpr int markerCells = 6;
  static constexpr int patchCells = 8;
  /// Ids 0..dictionarySize-1 have a marker; any other id shows a blank board.
  static constexpr int dictionarySize = 100;

  explicit MarkerAtlas(const std::vector<SyntheticGate>& gates);

  /// The BGRA patch of gate `gateIndex`: its marker on a white margin. A gate whose id lies
  /// outside the dictionary shows a blank white board.
  const cv::Mat& patch(int gateIndex) const;
  int gateCount() const { return int(patches_.size()); }

 private:
  std::vector<cv::Mat> patches_;
};

}  // namespace camhive
