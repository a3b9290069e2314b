/*
 * Runs the detector again on each missed frame and gathers evidence on where each unreported gate
 * marker was lost. The library's own candidates at three reductions are compared with the marker's
 * true position, and two cell readers are tried on the true corners, one of them also on the
 * nearby candidates. From these findings one stage name is chosen per marker, in a fixed order of
 * precedence.
 */
#include "miss_reasons.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/vision/blurred_marker.h"
#include "app/vision/detector_setup.h"
#include "app/vision/marker_detector.h"
#include "app/vision/picture_noise.h"
#include "app/vision/shaded_marker.h"
#include "eval_set.h"

namespace {

struct Candidate {
  int id = -1;  // -1: rejected by the library
  int factor = 1;
  std::vector<cv::Point2f> quad;  // frame pixels
};

cv::Point2f centreOf(const std::vector<cv::Point2f>& q) {
  return (q[0] + q[1] + q[2] + q[3]) * 0.25f;
}

double sideOf(const std::vector<cv::Point2f>& q) {
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i) sum += cv::norm(q[(i + 1) % 4] - q[i]);
  return sum / 4;
}

// The library's candidates, read and refused, of the set-up's passes at full, half and quarter
// resolution, in frame pixels.
std::vector<Candidate> libraryCandidates(const cv::Mat& gray) {
  const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100);
  std::vector<Candidate> all;
  for (const int factor : {1, 2, 4}) {
    cv::Mat picture = gray;
    // Both frame sides divide evenly by 2 and 4 (640 x 480 gives 320 x 240 and 160 x 120), so
    // multiplying by the factor later maps the corners back without a rounding error in the scale.
    if (factor > 1)
      cv::resize(gray, picture, cv::Size(gray.cols / factor, gray.rows / factor), 0, 0,
                 cv::INTER_AREA);
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners, rejected;
    cv::aruco::detectMarkers(
        picture, dictionary, corners, ids,
        factor == 1 ? detectorParameters(DetectorSetup::app) : coarseParameters(), rejected);
    const float scale = float(factor);
    // Maps pixel centres to pixel centres. At factor 4, reduced pixel 0 covers frame pixels 0 to
    // 3, whose middle is 1.5, so x = 10 becomes 10 * 4 + 1.5 = 41.5. Without the offset, coarse
    // quads would sit up and left of the marker.
    const cv::Point2f offset((scale - 1) / 2, (scale - 1) / 2);
    const auto add = [&](int id, std::vector<cv::Point2f> quad) {
      for (cv::Point2f& p : quad) p = p * scale + offset;
      all.push_back({id, factor, std::move(quad)});
    };
    for (std::size_t i = 0; i < ids.size(); ++i) add(ids[i], corners[i]);
    for (const auto& r : rejected) add(-1, r);
  }
  return all;
}

}  // namespace

std::vector<MissReason> explainMisses(const std::vector<ScoredFrame>& frames,
                                      const std::set<std::string>& misses) {
  const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100);
  MarkerDetector detector;
  std::vector<MissReason> reasons;
  for (const ScoredFrame& frame : frames) {
    if (!misses.count(frame.name) || frame.gates.empty()) continue;
    const MarkerDetection found =
        detector.detect({frame.bgr.data(), frame.bgr.size(), eval_set::kWidth, eval_set::kHeight});
    // Wraps the frame's bytes without copying them. The constructor takes a non-const pointer,
    // hence the cast; the picture is only read from here on.
    const cv::Mat bgr(eval_set::kHeight, eval_set::kWidth, CV_8UC3,
                      const_cast<std::uint8_t*>(frame.bgr.data()));
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    const PictureNoise noise = measurePictureNoise(gray);
    const std::vector<Candidate> candidates = libraryCandidates(gray);
    for (const GateTruth& gate : frame.gates) {
      // A frame is a miss as soon as one of its gates is unread, so the gates that were reported
      // are passed over here.
      if (std::find(found.ids.begin(), found.ids.end(), gate.id) != found.ids.end()) continue;
      MissReason r;
      r.frame = frame.name;
      r.id = gate.id;
      r.degradation = frame.degradation;
      // A 4 x 4 marker has a black border one cell wide on each side, so its side is six cells: 10
      // px cells give 60 px.
      r.sidePx = gate.cellPx * 6;
      r.blurCells = gate.cellPx > 0 ? frame.blurPx / gate.cellPx : 0;
      const std::vector<cv::Point2f> truth(gate.corners.begin(), gate.corners.end());
      const std::optional<ShadedRead> read =
          readShadedMarker(gray, truth, *dictionary, noise.sigma, 30);
      r.readsFromTrueCorners = read && read->id == gate.id;
      const std::optional<ShadedRead> blurred =
          readBlurredMarker(gray, truth, *dictionary, noise.sigma, 30);
      r.readsBlurredFromTrueCorners = blurred && blurred->id == gate.id;
      const cv::Point2f centre = centreOf(truth);
      const double side = sideOf(truth);
      bool near = false, sameIdCoarse = false, otherId = false;
      for (const Candidate& c : candidates) {
        const double s = sideOf(c.quad);
        // A candidate belongs to this marker if its centre lies within a quarter side of the true
        // centre and its mean side is 0.7 to 1.4 times the true one. For an 80 px marker that is
        // 20 px and 56 to 112 px.
        if (cv::norm(centreOf(c.quad) - centre) > 0.25 * side || s < 0.7 * side || s > 1.4 * side)
          continue;
        near = true;
        // Candidates come in the order of reductions 1, 2, 4, so the first success is the smallest
        // reduction that works, and later ones are not tried.
        if (!r.readsBlurredFromCandidate) {
          const std::optional<ShadedRead> again =
              readBlurredMarker(gray, c.quad, *dictionary, noise.sigma, 30);
          if (again && again->id == gate.id) r.readsBlurredFromCandidate = c.factor;
        }
        sameIdCoarse |= c.id == gate.id && c.factor > 1;
        otherId |= c.id >= 0 && c.id != gate.id;
      }
      // The first match wins: a marker whose right id was read at half or quarter resolution is
      // put down as refused at full resolution even if another candidate there gave a different
      // id.
      r.stage = noise.noSignal ? "static"
                : !near        ? "no candidate"
                : sameIdCoarse ? "refused at full resolution"
                : otherId      ? "read as another id"
                               : "id check refused";
      reasons.push_back(r);
    }
  }
  return reasons;
}
