#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "camhive/plugin/capture_backend.h"
#include "camhive/plugin/virtual/scene_renderer.h"
#include "camhive/plugin/virtual/synthetic_options.h"

namespace camhive {

/// One picture of the venue-like set: a 640 × 480 BGR frame exactly as the plug-in delivers it,
/// with what it really shows.
struct VenueFrame {
  std::string name;               // "0007_jpeg": running number and condition; sorts in order
  std::string condition;          // the condition it was rendered under
  std::vector<std::uint8_t> bgr;  // 640 × 480 × 3, fitted and centred like every camera frame
  MarkerTruth truth;              // the marker id or none; its size in frame pixels
};

/// One condition of the set: how the synthetic camera looks, the format it delivers, and where
/// in its flight the frames are taken.
struct VenueCondition {
  std::string name;
  SyntheticOptions options;
  PixelFormat format;
  int firstLeg = 0;  // lost-signal conditions skip leg 0, which never loses the signal
};

/// A fixed, seeded set of frames that look like venue video (analog noise, blur, JPEG artefacts,
/// small and turned markers, occlusion, interlace tearing, static and black no-signal frames),
/// with ground truth. The same count always gives the same frames, so detector set-ups can be
/// compared on them.
class VenueFrameSet {
 public:
  /// The conditions in the order their frames are made.
  static std::vector<VenueCondition> conditions();
  /// Renders `perCondition` frames of every condition, spread evenly over six gate approaches of
  /// its flight, and hands each to `sink` in order.
  static void render(int perCondition, const std::function<void(VenueFrame)>& sink);
};

}  // namespace camhive
