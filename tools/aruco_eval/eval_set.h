#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

/// The seeded evaluation sets for marker detection: realistic FPV frames (640 × 480, B, G, R)
/// with what each really shows. The sets are made from different seeds and different settings:
/// "tune" to tune a detector on, "check" only to measure it, "unseen" for a last look at a set
/// made after both were used, "fresh" to judge a later change on frames nobody has seen, and
/// "retune" to tune on frames drawn like the checking set's (its settings, another seed).
namespace eval_set {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

/// The degradations a frame can carry beside the ones every frame has (motion blur, analog
/// noise, line jitter, chroma bleed, a gain and offset, JPEG).
enum class Extra {
  none,
  defocus,
  interlace,
  h264,
  mjpeg,
  glare,
  occlusion,
  dark,
  overexposed,
};
const char* extraName(Extra extra);
constexpr Extra kExtras[] = {Extra::defocus, Extra::interlace, Extra::h264, Extra::mjpeg,
                             Extra::glare,   Extra::occlusion, Extra::dark, Extra::overexposed};

/// How a set is drawn: ranges of every random choice and the shares of each kind of frame.
struct Settings {
  std::string name;
  std::uint64_t seed = 1;
  int frames = 1000;
  double staticShare = 0.10;  // no-signal snow
  double emptyShare = 0.10;   // a scene without a marker
  double decoyShare = 0.06;   // a marker of a larger dictionary (id 100 and up) instead of a gate
  double twoMarkerShare = 0.10;
  double extraShare = 0.6;     // frames that carry one of the extra degradations
  double minSideShare = 0.10;  // marker side as a share of the frame height
  double maxSideShare = 0.75;
  double maxTiltDeg = 40;
  double maxBlurPx = 17;
  double maxNoiseSigma = 16;
  int minJpegQuality = 35;
  int maxJpegQuality = 90;
  double minQuietCells = 1.0;  // the white margin round the marker, in cells
  double maxQuietCells = 1.0;
  int maxDarkLevel = 50;  // the marker's black, before the camera's gain
  int minLightLevel = 190;
  int sceneStyle = 0;   // 0: blobs and bars; 1: stripes, banners and mesh
  int minH264Crf = 28;  // H.264 round trips, constant rate factor
  int maxH264Crf = 36;
  int minMjpegQ = 6;  // MJPEG round trips, quantiser
  int maxMjpegQ = 16;
  double maxOcclusionCells = 0.35;  // how far an occluder may reach into the marker, in cells
};
Settings tuneSettings();
Settings checkSettings();
/// The checking set's settings with another seed: to tune on frames like the checking set's
/// without looking at it.
Settings retuneSettings();
/// A third set for a final look, never used to tune or to decide a change.
Settings unseenSettings();
/// A fourth set, defined before the detector's reading of occluded markers was worked out and used
/// only to judge it.
Settings freshSettings();
/// "tune", "retune", "check", "unseen" or "fresh"; throws std::invalid_argument otherwise.
Settings settingsByName(const std::string& name);

/// A marker placed in a frame.
struct PlacedMarker {
  int id = 0;
  bool decoy = false;  // printed from ids 100..999 of the larger 4 × 4 dictionary: not a gate
  double side = 100;   // of the black square, frame pixels before tilt
  double roll = 0, tiltX = 0, tiltY = 0;  // degrees
  cv::Point2f centre{320, 240};
  double quietCells = 1;
  int dark = 20, light = 230;
  // Filled when rendered: the black square's corners in frame pixels and the cell size.
  std::array<cv::Point2f, 4> corners{};
  double cellPx = 0;
};

/// Everything random about one frame, drawn before it is rendered, so a test can set one
/// degradation by hand.
struct FramePlan {
  enum class Kind { marker, empty, noSignal };
  std::string name;
  std::uint64_t seed = 0;  // scene, grain and clutter
  Kind kind = Kind::marker;
  std::vector<PlacedMarker> markers;
  int sceneStyle = 0;
  Extra extra = Extra::none;
  double gain = 1, offset = 0;
  double blurLength = 0, blurAngle = 0;
  double defocusSigma = 0;
  double noiseSigma = 3;
  double lineJitter = 0;  // pixels a line may be shifted
  bool chromaBleed = false;
  int jpegQuality = 0;   // 0: no JPEG
  int codecQuality = 0;  // CRF or quantiser of the H.264 / MJPEG round trip
  int interlaceShift = 0;
  double glare = 0;      // peak gray levels added
  double occlusion = 0;  // how far the occluder reaches into the marker, in cells
};

/// A rendered frame and its truth.
struct Frame {
  FramePlan plan;
  cv::Mat bgr;  // 480 × 640, CV_8UC3
  /// Gate ids the frame shows (what a detector should report); decoys are not listed.
  std::vector<int> gateIds;
  /// Every gate marker is readable: the blur and defocus stay within a cell and a half and half a
  /// cell, and the cells still differ by 20 gray levels after the exposure.
  bool readable = true;
  double severity = 0;      // how degraded, for quartiles: blur, focus, grain, compression, …
  double smallestSide = 0;  // the smallest gate marker's side in pixels (0: none)
};

/// Draws frame `index` of `settings`.
FramePlan planFrame(const Settings& settings, int index);
/// Renders `plan`. Codec round trips write a short clip into `scratch` (created if needed).
Frame renderFrame(const FramePlan& plan, const std::filesystem::path& scratch);
/// Draws and renders every frame of `settings`, in order.
void renderSet(const Settings& settings, const std::filesystem::path& scratch,
               const std::function<void(Frame)>& sink);
/// Writes the set as NNNN_kind.png files and truth.csv into `dir`; returns the frame count.
int writeSet(const Settings& settings, const std::filesystem::path& dir);

}  // namespace eval_set
