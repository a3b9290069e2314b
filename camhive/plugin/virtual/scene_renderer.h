#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/virtual/flight_plan.h"
#include "camhive/plugin/virtual/jpeg_round_trip.h"
#include "camhive/plugin/virtual/marker_atlas.h"
#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// What a rendered picture shows of its gate's marker: the ground truth for detection.
struct MarkerTruth {
  int markerId = -1;        // -1: no marker in view (turn, lost signal, blank board)
  double sidePixels = 0;    // square root of the marker's area on the picture
  double visibleShare = 0;  // share of the marker inside the picture and not covered (0..1]
};

/// Draws what a synthetic FPV camera sees: sky and ground rolled with the camera, the gate and its
/// marker in perspective, and optionally blur, analog noise, static or black, occluders, interlace
/// tearing and JPEG artefacts. Cheap by design: the sky, the markers and the noise are drawn once,
/// each frame copies and places them.
class SceneRenderer {
 public:
  /// Projection: a point x metres off the flight line at d metres lands focal × x ÷ d frame
  /// heights from the centre; the camera is tilted up by `pitch` frame heights.
  static constexpr double focal = 1.2;
  static constexpr double pitch = 0.15;
  static constexpr double openingSide = 1.5;  // metres
  static constexpr double barWidth = 0.12;
  static constexpr double markerSide = 0.4;    // the black-bordered square (times markerScale)
  static constexpr double markerAbove = 1.05;  // marker centre above the opening centre

  SceneRenderer(std::uint64_t seed, std::shared_ptr<const MarkerAtlas> atlas,
                const SyntheticOptions& options);

  /// Renders frame `frame` showing `view` at `width` × `height`; the picture stays valid until the
  /// next call.
  BgraImage render(const CameraView& view, std::int64_t frame, int width, int height);
  /// What the last rendered picture shows of its marker.
  const MarkerTruth& truth() const { return truth_; }

  /// Where the marker of `view` appears: its centre in pixels and its side in pixels (seen face
  /// on; a turned board is narrower).
  struct MarkerPlacement {
    cv::Point2d centre;
    double side = 0;
  };
  MarkerPlacement placeMarker(const CameraView& view, int width, int height) const;

 private:
  using Quad = std::array<cv::Point2f, 4>;

  void prepare(int width, int height);
  void drawGround(const CameraView& view);
  void drawGate(const CameraView& view);
  void drawMarker(const CameraView& view);
  void drawNextGate(const CameraView& view);
  // Each draws the marker's patch and returns the rectangle it drew into.
  cv::Rect drawFacingPatch(const CameraView& view, const cv::Mat& patch);
  cv::Rect drawTurnedPatch(const CameraView& view, const cv::Mat& patch);
  void drawOccluder(const CameraView& view);
  void addNoise(std::int64_t frame);
  void drawStatic(std::int64_t frame);
  void tearFields(std::int64_t frame);
  MarkerTruth measureMarker(const CameraView& view) const;

  /// Screen position of the point `u` right and `v` down of the marker centre on its board, in
  /// metres, with the board turned by the leg's yaw.
  cv::Point2d boardPoint(const CameraView& view, double u, double v) const;
  /// The screen quad of the board square from (u0, v0) to (u1, v1) (marker-centred metres).
  Quad boardQuad(const CameraView& view, double u0, double v0, double u1, double v1) const;
  double markerMetres() const { return markerSide * options_.markerScale; }

  std::uint64_t seed_;
  std::shared_ptr<const MarkerAtlas> atlas_;
  SyntheticOptions options_;
  cv::Scalar groundColour_;
  cv::Mat frame_;   // BGRA, the picture handed out
  cv::Mat sky_;     // BGRA gradient, frame size
  cv::Mat noise_;   // BGRA grain, 64 rows taller than the frame
  cv::Mat static_;  // BGRA full-range grain for a lost signal, drawn on first use
  JpegRoundTrip jpeg_;
  MarkerTruth truth_;
};

}  // namespace camhive
