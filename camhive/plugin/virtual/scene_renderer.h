#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/virtual/flight_plan.h"
#include "camhive/plugin/virtual/marker_atlas.h"
#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// Draws what a synthetic FPV camera sees: sky and ground rolled with the camera, the gate and its
/// marker in perspective, and optionally blur, analog noise or static. Cheap by design: the sky,
/// the markers and the noise are drawn once, each frame copies and places them.
class SceneRenderer {
 public:
  /// Projection: a point x metres off the flight line at d metres lands focal × x ÷ d frame
  /// heights from the centre; the camera is tilted up by `pitch` frame heights.
  static constexpr double focal = 1.2;
  static constexpr double pitch = 0.15;
  static constexpr double openingSide = 1.5;  // metres
  static constexpr double barWidth = 0.12;
  static constexpr double markerSide = 0.4;    // the black-bordered square
  static constexpr double markerAbove = 1.05;  // marker centre above the opening centre

  SceneRenderer(std::uint64_t seed, std::shared_ptr<const MarkerAtlas> atlas,
                const SyntheticOptions& options);

  /// Renders frame `frame` showing `view` at `width` × `height`; the picture stays valid until the
  /// next call.
  BgraImage render(const CameraView& view, std::int64_t frame, int width, int height);

  /// Where the marker of `view` appears: its centre in pixels and its side in pixels.
  struct MarkerPlacement {
    cv::Point2d centre;
    double side = 0;
  };
  static MarkerPlacement placeMarker(const CameraView& view, int width, int height);

 private:
  void prepare(int width, int height);
  void drawGround(const CameraView& view);
  void drawGate(const CameraView& view);
  void drawMarker(const CameraView& view);
  void addNoise(std::int64_t frame);
  void drawStatic(std::int64_t frame);

  std::uint64_t seed_;
  std::shared_ptr<const MarkerAtlas> atlas_;
  SyntheticOptions options_;
  cv::Scalar groundColour_;
  cv::Mat frame_;   // BGRA, the picture handed out
  cv::Mat sky_;     // BGRA gradient, frame size
  cv::Mat noise_;   // BGRA grain, 64 rows taller than the frame
  cv::Mat static_;  // BGRA full-range grain for a lost signal, drawn on first use
};

}  // namespace camhive
