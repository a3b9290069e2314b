/*
 * Renders synthetic camera pictures under a fixed table of conditions and hands each one, with its
 * ground truth, to a callback. conditions() builds the table and seeds each entry. render() then
 * makes a new flight plan, renderer and fitter per condition and picks frame numbers inside a
 * window of legs. Each picture passes from the plan's view through the renderer to the fitter, and
 * its truth is read from the renderer right after that picture is drawn.
 */
#include "camhive/plugin/virtual/venue_frame_set.h"

#include <cstdio>
#include <memory>

#include "camhive/plugin/frame_fitter.h"
#include "camhive/plugin/virtual/flight_plan.h"
#include "camhive/plugin/virtual/marker_atlas.h"

namespace camhive {

namespace {

// The window runs from the start of leg `firstLeg` to the start of leg `firstLeg + 6`; that end
// frame itself is not sampled.
constexpr int kLegsSampled = 6;

// Shared defaults are written before `set` runs, so a condition can override them, as "clean" does
// when it turns the analog noise off again.
VenueCondition condition(std::string name, int width, int height, int firstLeg,
                         const std::function<void(SyntheticOptions&)>& set) {
  VenueCondition c;
  c.name = std::move(name);
  c.format = {width, height, kSyntheticFourcc};
  c.firstLeg = firstLeg;
  c.options.cameras = 1;
  c.options.manualClock = true;
  c.options.analogNoise = true;
  set(c.options);
  return c;
}

}  // namespace

std::vector<VenueCondition> VenueFrameSet::conditions() {
  std::vector<VenueCondition> all = {
      condition("clean", 1280, 720, 0, [](SyntheticOptions& o) { o.analogNoise = false; }),
      condition("analog", 1280, 720, 0, [](SyntheticOptions& o) { o.motionBlur = true; }),
      condition("weak_link", 1280, 720, 0,
                [](SyntheticOptions& o) {
                  o.motionBlur = true;
                  o.noiseStrength = 3;
                }),
      condition("heavy_grain", 640, 480, 0,
                [](SyntheticOptions& o) {
                  o.motionBlur = true;
                  o.noiseStrength = 6;
                }),
      condition("jpeg", 1920, 1080, 0,
                [](SyntheticOptions& o) {
                  o.motionBlur = true;
                  o.jpegQuality = 30;
                }),
      condition("small", 640, 480, 0, [](SyntheticOptions& o) { o.markerScale = 0.45; }),
      condition("tilted", 1280, 720, 0, [](SyntheticOptions& o) { o.markerYawDeg = 60; }),
      condition("occluded", 1280, 720, 0, [](SyntheticOptions& o) { o.occlusionChance = 1; }),
      condition("interlaced", 1280, 720, 0, [](SyntheticOptions& o) { o.interlaceTearing = true; }),
      condition("static", 1280, 720, 1, [](SyntheticOptions& o) { o.noSignalChance = 1; }),
      condition("black", 1280, 720, 1,
                [](SyntheticOptions& o) {
                  o.noSignalChance = 1;
                  o.blackNoSignalShare = 1;
                }),
      condition("worst", 1280, 720, 0,
                [](SyntheticOptions& o) {
                  o.motionBlur = true;
                  o.noiseStrength = 2.5;
                  o.jpegQuality = 45;
                  o.interlaceTearing = true;
                  o.markerScale = 0.7;
                  o.markerYawDeg = 45;
                  o.occlusionChance = 0.3;
                  o.noSignalChance = 0.15;
                  o.blackNoSignalShare = 0.5;
                }),
  };
  // Seeds follow table position: "clean" gets 0x7E40E and "jpeg", at index 4, gets 0x7E412.
  // Inserting or reordering entries therefore changes the pictures of the conditions that shift,
  // so new ones belong at the end.
  for (std::size_t i = 0; i < all.size(); ++i) all[i].options.seed = 0x7E40E + i;
  return all;
}

void VenueFrameSet::render(int perCondition, const std::function<void(VenueFrame)>& sink) {
  // Counts across conditions, so names stay unique: with two frames per condition, "analog" starts
  // at 0003.
  int number = 0;
  for (const VenueCondition& c : conditions()) {
    // The plan and the renderer get the same seed and options, so both describe the same flight.
    const FlightPlan plan(c.options.seed, c.options);
    SceneRenderer renderer(c.options.seed, std::make_shared<const MarkerAtlas>(c.options.gates),
                           c.options);
    FrameFitter fitter;
    const FitRect fit = FrameFitter::fitRect(c.format.width, c.format.height);
    // Scale from rendered pixels to delivered pixels; a 1280-wide picture fitted to a width of 640
    // gives 0.5.
    const double toFrame = double(fit.width) / c.format.width;
    const std::int64_t first = plan.leg(c.firstLeg).startFrame;
    const std::int64_t span = plan.leg(c.firstLeg + kLegsSampled).startFrame - first;
    for (int i = 0; i < perCondition; ++i) {
      // Evenly spread, starting half a step in, so the samples do not line up with leg starts.
      const std::int64_t frame = first + (2 * i + 1) * span / (2 * std::max(1, perCondition));
      const BgraImage image =
          renderer.render(plan.view(frame), frame, c.format.width, c.format.height);
      VenueFrame out;
      char name[96];
      std::snprintf(name, sizeof name, "%04d_%s", ++number, c.name.c_str());
      out.name = name;
      out.condition = c.name;
      const auto bgr = fitter.fit(image);
      // The pixels are copied, so the frame handed to `sink` owns them and does not depend on the
      // fitter.
      out.bgr.assign(bgr->begin(), bgr->end());
      out.truth = renderer.truth();
      // The renderer measures the marker in its own picture, so the size must shrink with the fit.
      out.truth.sidePixels *= toFrame;
      sink(std::move(out));
    }
  }
}

}  // namespace camhive
