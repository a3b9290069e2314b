#include "eval_set.h"

#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

namespace eval_set {

const char* extraName(Extra extra) {
  switch (extra) {
    case Extra::none:
      return "plain";
    case Extra::defocus:
      return "defocus";
    case Extra::interlace:
      return "interlace";
    case Extra::h264:
      return "h264";
    case Extra::mjpeg:
      return "mjpeg";
    case Extra::glare:
      return "glare";
    case Extra::occlusion:
      return "occlusion";
    case Extra::dark:
      return "dark";
    case Extra::overexposed:
      return "overexposed";
  }
  return "?";
}

Settings tuneSettings() {
  Settings s;
  s.name = "tune";
  s.seed = 0x7E57'0001;
  s.frames = 800;
  s.maxTiltDeg = 36;
  s.maxBlurPx = 15;
  s.maxNoiseSigma = 14;
  s.minJpegQuality = 40;
  s.sceneStyle = 0;
  return s;
}

Settings checkSettings() {
  // Wider than the tuning set in every direction, with other scenery and marker prints.
  Settings s;
  s.name = "check";
  s.seed = 0xC4EC'2002;
  s.frames = 1200;
  s.decoyShare = 0.08;
  s.twoMarkerShare = 0.12;
  s.extraShare = 0.7;
  s.minSideShare = 0.09;
  s.maxSideShare = 0.78;
  s.maxTiltDeg = 42;
  s.maxBlurPx = 18;
  s.maxNoiseSigma = 18;
  s.minJpegQuality = 35;
  s.maxJpegQuality = 85;
  s.minQuietCells = 0.6;
  s.maxQuietCells = 1.5;
  s.maxDarkLevel = 70;
  s.minLightLevel = 170;
  s.sceneStyle = 1;
  s.minH264Crf = 30;
  s.maxH264Crf = 38;
  s.minMjpegQ = 8;
  s.maxMjpegQ = 20;
  return s;
}

Settings unseenSettings() {
  // A third set, made after the detector was tuned and judged on the other two: its own seed, the
  // first set's scenery, and ranges that differ from both (smaller and larger markers, more tilt,
  // poorer JPEG, more decoys and marker pairs).
  Settings s;
  s.name = "unseen";
  s.seed = 0x0B5E'3003;
  s.frames = 1000;
  s.decoyShare = 0.10;
  s.twoMarkerShare = 0.15;
  s.extraShare = 0.75;
  s.minSideShare = 0.08;
  s.maxSideShare = 0.80;
  s.maxTiltDeg = 45;
  s.maxBlurPx = 16;
  s.maxNoiseSigma = 16;
  s.minJpegQuality = 30;
  s.maxJpegQuality = 80;
  s.minQuietCells = 0.7;
  s.maxQuietCells = 1.3;
  s.maxDarkLevel = 60;
  s.minLightLevel = 180;
  s.sceneStyle = 0;
  s.minH264Crf = 29;
  s.maxH264Crf = 37;
  s.minMjpegQ = 7;
  s.maxMjpegQ = 18;
  return s;
}

Settings freshSettings() {
  // Defined before the reading of occluded markers was worked out, to judge it: its own seed, the
  // second set's scenery, occluders reaching half a cell into the border, and ranges between and
  // beyond the other sets'.
  Settings s;
  s.name = "fresh";
  s.seed = 0xF4E5'4004;
  s.frames = 1000;
  s.decoyShare = 0.07;
  s.twoMarkerShare = 0.14;
  s.extraShare = 0.8;
  s.minSideShare = 0.085;
  s.maxSideShare = 0.76;
  s.maxTiltDeg = 44;
  s.maxBlurPx = 17;
  s.maxNoiseSigma = 17;
  s.minJpegQuality = 32;
  s.maxJpegQuality = 88;
  s.minQuietCells = 0.8;
  s.maxQuietCells = 1.4;
  s.maxDarkLevel = 65;
  s.minLightLevel = 175;
  s.sceneStyle = 1;
  s.minH264Crf = 31;
  s.maxH264Crf = 39;
  s.minMjpegQ = 9;
  s.maxMjpegQ = 19;
  s.maxOcclusionCells = 0.5;
  return s;
}

Settings retuneSettings() {
  // The checking set's generator settings with another seed: the first tuning set is narrower
  // than the checking set (other scenery, milder prints and degradations), so the misses left on
  // check-like frames are worked out here, and the checking set stays unseen.
  Settings s = checkSettings();
  s.name = "retune";
  s.seed = 0x2E7E'5005;
  return s;
}

Settings settingsByName(const std::string& name) {
  if (name == "tune") return tuneSettings();
  if (name == "retune") return retuneSettings();
  if (name == "check") return checkSettings();
  if (name == "unseen") return unseenSettings();
  if (name == "fresh") return freshSettings();
  throw std::invalid_argument("no evaluation set called \"" + name +
                              "\" (tune, retune, check, unseen or fresh)");
}

FramePlan planFrame(const Settings& s, int index) {
  // One generator per frame, so any frame can be drawn on its own.
  cv::RNG rng(s.seed * 1'000'003ULL + std::uint64_t(index) * 7919ULL + 17);
  FramePlan p;
  p.seed = rng.next() | (std::uint64_t(rng.next()) << 32);
  p.sceneStyle = s.sceneStyle;
  const double kind = rng.uniform(0.0, 1.0);
  if (kind < s.staticShare) {
    p.kind = FramePlan::Kind::noSignal;
  } else if (kind < s.staticShare + s.emptyShare) {
    p.kind = FramePlan::Kind::empty;
  }
  // Every frame passes the camera chain; no-signal frames are snow whatever it does.
  p.gain = rng.uniform(0.6, 1.3);
  p.offset = rng.uniform(-40.0, 30.0);
  p.blurLength = rng.uniform(0.0, 1.0) < 0.25 ? 0 : rng.uniform(0.0, s.maxBlurPx);
  p.blurAngle = rng.uniform(0.0, 180.0);
  p.noiseSigma = rng.uniform(1.0, s.maxNoiseSigma);
  p.lineJitter = rng.uniform(0.0, 1.0) < 0.4 ? rng.uniform(0.5, 2.5) : 0;
  p.chromaBleed = rng.uniform(0.0, 1.0) < 0.5;
  p.jpegQuality = rng.uniform(s.minJpegQuality, s.maxJpegQuality + 1);

  if (rng.uniform(0.0, 1.0) < s.extraShare) {
    p.extra = kExtras[rng.uniform(0, int(std::size(kExtras)))];
    switch (p.extra) {
      case Extra::defocus:
        p.defocusSigma = rng.uniform(1.0, 3.5);
        break;
      case Extra::interlace:
        p.interlaceShift = rng.uniform(2, 9);
        break;
      case Extra::h264:
        p.codecQuality = rng.uniform(s.minH264Crf, s.maxH264Crf + 1);
        p.jpegQuality = 0;
        break;
      case Extra::mjpeg:
        p.codecQuality = rng.uniform(s.minMjpegQ, s.maxMjpegQ + 1);
        p.jpegQuality = 0;
        break;
      case Extra::glare:
        p.glare = rng.uniform(60.0, 160.0);
        break;
      case Extra::occlusion:
        p.occlusion = rng.uniform(0.0, s.maxOcclusionCells);
        break;
      case Extra::dark:
        p.gain = rng.uniform(0.25, 0.45);
        p.offset = rng.uniform(-15.0, 5.0);
        break;
      case Extra::overexposed:
        p.gain = rng.uniform(1.4, 2.0);
        p.offset = rng.uniform(20.0, 60.0);
        break;
      case Extra::none:
        break;
    }
  }

  if (p.kind == FramePlan::Kind::marker) {
    const bool decoy = rng.uniform(0.0, 1.0) < s.decoyShare;
    const int count = !decoy && rng.uniform(0.0, 1.0) < s.twoMarkerShare ? 2 : 1;
    for (int m = 0; m < count; ++m) {
      PlacedMarker pm;
      pm.decoy = decoy;
      pm.id = decoy ? rng.uniform(100, 1000) : rng.uniform(0, 100);
      if (m == 1 && pm.id == p.markers[0].id) pm.id = (pm.id + 37) % 100;
      // Sizes spread evenly in the logarithm: as many far markers as near ones.
      const double lo = std::log(s.minSideShare), hi = std::log(s.maxSideShare);
      pm.side = std::exp(rng.uniform(lo, count == 2 ? std::log(0.35) : hi)) * kHeight;
      pm.roll = rng.uniform(0.0, 360.0);
      pm.tiltX = rng.uniform(-s.maxTiltDeg, s.maxTiltDeg);
      pm.tiltY = rng.uniform(-s.maxTiltDeg, s.maxTiltDeg);
      pm.quietCells = rng.uniform(s.minQuietCells, s.maxQuietCells);
      pm.dark = rng.uniform(0, s.maxDarkLevel + 1);
      pm.light = rng.uniform(s.minLightLevel, 256);
      // The whole marker with its quiet zone stays in the picture (the diagonal bounds any roll).
      const double reach = pm.side * (6 + 2 * pm.quietCells) / 6 * 0.75;
      const double rx = std::max(0.0, kWidth / 2.0 - reach),
                   ry = std::max(0.0, kHeight / 2.0 - reach);
      if (count == 1) {
        pm.centre = {float(kWidth / 2.0 + rng.uniform(-rx, rx)),
                     float(kHeight / 2.0 + rng.uniform(-ry, ry))};
      } else {
        // Two markers: one on each half of the picture.
        const double half = kWidth / 4.0;
        const double rxHalf = std::max(0.0, half - reach);
        pm.centre = {float((m == 0 ? half : 3 * half) + rng.uniform(-rxHalf, rxHalf + 1e-9)),
                     float(kHeight / 2.0 + rng.uniform(-ry, ry + 1e-9))};
      }
      p.markers.push_back(pm);
    }
  }
  char name[64];
  std::snprintf(name, sizeof name, "%04d_%s_%s", index,
                p.kind == FramePlan::Kind::noSignal      ? "static"
                : p.kind == FramePlan::Kind::empty       ? "empty"
                : p.markers.size() && p.markers[0].decoy ? "decoy"
                                                         : "marker",
                extraName(p.extra));
  p.name = name;
  return p;
}

void renderSet(const Settings& settings, const std::filesystem::path& scratch,
               const std::function<void(Frame)>& sink) {
  for (int i = 0; i < settings.frames; ++i) sink(renderFrame(planFrame(settings, i), scratch));
}

int writeSet(const Settings& settings, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream truth(dir / "truth.csv");
  if (!truth) throw std::runtime_error("cannot write " + (dir / "truth.csv").string());
  truth << "file,gate_ids,decoy,side_px,readable,severity,degradation\n";
  int written = 0;
  renderSet(settings, dir / "scratch", [&](Frame f) {
    const std::string file = f.plan.name + ".png";
    if (!cv::imwrite((dir / file).string(), f.bgr))
      throw std::runtime_error("cannot write " + (dir / file).string());
    std::string ids;
    for (const int id : f.gateIds) ids += (ids.empty() ? "" : ";") + std::to_string(id);
    const bool decoy = !f.plan.markers.empty() && f.plan.markers[0].decoy;
    char line[200];
    std::snprintf(line, sizeof line, "%s,%s,%d,%.1f,%d,%.3f,%s\n", file.c_str(), ids.c_str(),
                  decoy ? f.plan.markers[0].id : -1, f.smallestSide, f.readable ? 1 : 0, f.severity,
                  extraName(f.plan.extra));
    truth << line;
    ++written;
  });
  std::filesystem::remove_all(dir / "scratch");
  truth.flush();
  if (!truth) throw std::runtime_error("cannot write " + (dir / "truth.csv").string());
  return written;
}

}  // namespace eval_set
