#include "app/vision/marker_detector.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/vision/blurred_marker.h"
#include "app/vision/marker_contrast.h"
#include "app/vision/picture_noise.h"
#include "app/vision/shaded_marker.h"

namespace {
// Rejected candidates up to this side (pixels) get a second reading, enlarged: at two pixels
// per cell the first pass samples too few pixels to read the bits.
constexpr int kRescueMaxSide = 24;
constexpr double kRescueScale = 3;
// Noise can make many small candidates; a frame gets at most this many second readings.
constexpr int kRescueMaxCandidates = 6;
// Above this noise deviation (gray levels) the picture is blurred lightly before detection.
constexpr double kHeavyGrainSigma = 12;
// A marker's cells must differ by this many noise deviations, and by this many gray levels.
constexpr double kContrastPerNoise = 3;
constexpr double kMinContrast = 30;
// Candidates of the half-resolution pass that failed to read, from this side (frame pixels) up,
// are read again with the lighting across them levelled; at most this many per frame.
constexpr double kShadedMinSide = 16;
constexpr int kShadedMaxCandidates = 30;
// Candidates that no other reading gets are read with a model of the blur, at most this many
// per frame (each costs about as much as the rest of a frame's reading), and only up to this
// side (frame pixels): the blur that defeats the other readings (over a cell) is short against
// the cells of larger markers.
constexpr int kBlurredMaxCandidates = 6;
constexpr double kBlurredMaxSide = 128;
// While tracking, the previous marker is looked for within this many of its sides around it.
constexpr double kTrackMargin = 1.0;

DetectedMarker toMarker(int id, const std::vector<cv::Point2f>& corners, cv::Point2f offset = {},
                        double scale = 1) {
  DetectedMarker m;
  m.id = id;
  for (std::size_t i = 0; i < 4; ++i) m.corners[i] = corners[i] * scale + offset;
  return m;
}

// Reads a candidate quad (frame pixels) with the lighting across it levelled; when that fails,
// reads it again in each field of the frame alone (the even rows, then the odd ones). Interlaced
// video exposes the two fields a field period apart: a marker moving across the picture comes
// out combed, its rows shifted to and fro by up to a cell, and only one field shows it whole.
std::optional<ShadedRead> readShadedOrField(const cv::Mat& gray,
                                            const std::vector<cv::Point2f>& quad,
                                            const cv::aruco::Dictionary& dictionary,
                                            double noiseSigma, double minGap) {
  if (std::optional<ShadedRead> read = readShadedMarker(gray, quad, dictionary, noiseSigma, minGap))
    return read;
  for (const int parity : {0, 1}) {
    const int rows = (gray.rows - parity + 1) / 2;
    if (rows < 2) continue;
    const cv::Mat field(rows, gray.cols, CV_8UC1, const_cast<uchar*>(gray.ptr<uchar>(parity)),
                        gray.step * 2);
    std::vector<cv::Point2f> inField = quad;
    for (cv::Point2f& p : inField) p.y = (p.y - float(parity)) / 2;
    std::optional<ShadedRead> read =
        readShadedMarker(field, inField, dictionary, noiseSigma, minGap);
    if (!read) continue;
    for (cv::Point2f& p : read->corners) p.y = p.y * 2 + float(parity);
    return read;
  }
  return std::nullopt;
}

// The candidate's outline comes from a threshold: on a blurred marker it lies inside or outside
// the black square's true edge, by up to a few percent of the side. Reads it as found, then
// shrunk and grown about its centre.
std::optional<ShadedRead> readCandidate(const cv::Mat& gray, const std::vector<cv::Point2f>& quad,
                                        const cv::aruco::Dictionary& dictionary, double noiseSigma,
                                        double minGap) {
  const cv::Point2f centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
  for (const float scale : {1.0f, 0.94f, 1.06f}) {
    std::vector<cv::Point2f> scaled = quad;
    for (cv::Point2f& p : scaled) p = centre + (p - centre) * scale;
    std::optional<ShadedRead> read =
        readShadedOrField(gray, scaled, dictionary, noiseSigma, minGap);
    if (!read) continue;
    // The corners of the outline as found, in the marker's order.
    for (cv::Point2f& p : read->corners) p = centre + (p - centre) * (1 / scale);
    return read;
  }
  return std::nullopt;
}

bool sameMarker(const DetectedMarker& a, const DetectedMarker& b) {
  const cv::Point2f d = a.centre() - b.centre();
  return a.id == b.id && std::hypot(d.x, d.y) < 0.5 * std::max(a.side(), b.side());
}

}  // namespace

double DetectedMarker::side() const {
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const cv::Point2f d = corners[(i + 1) % 4] - corners[i];
    sum += std::hypot(d.x, d.y);
  }
  return sum / 4;
}

cv::Point2f DetectedMarker::centre() const {
  return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

MarkerDetector::MarkerDetector(DetectorSetup setup)
    : setup_(setup),
      dictionary_(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100)),
      parameters_(detectorParameters(setup)),
      coarseParameters_(coarseParameters()),
      trackingParameters_(trackingParameters()),
      rescueParameters_(rescueParameters()) {}

void MarkerDetector::setTracking(bool on) {
  tracking_ = on;
  previous_.clear();
}

MarkerDetection MarkerDetector::detect(const BgrFrameRef& frame) {
  MarkerDetection result;
  result.error = bgrFrameError(frame);
  if (!result.ok()) {
    previous_.clear();
    return result;
  }
  try {
    const cv::Mat bgr(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.data));
    cv::cvtColor(bgr, gray_, cv::COLOR_BGR2GRAY);
    result.markers = detectGray(gray_);
    for (const DetectedMarker& m : result.markers) result.ids.push_back(m.id);
  } catch (const std::exception& e) {
    // cv::Exception, or no memory for a picture: the frame is lost, the camera view goes on.
    result.error = e.what();
    result.markers.clear();
    previous_.clear();
  }
  return result;
}

std::vector<DetectedMarker> MarkerDetector::detectGray(const cv::Mat& gray) {
  CV_Assert(gray.type() == CV_8UC1);
  std::vector<DetectedMarker> found = detectFrame(gray);
  if (tracking_) previous_ = found;
  return found;
}

std::vector<DetectedMarker> MarkerDetector::detectFrame(const cv::Mat& gray) {
  std::vector<DetectedMarker> found;
  if (setup_ == DetectorSetup::reference) {
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(gray, dictionary_, corners, ids, parameters_);
    for (std::size_t i = 0; i < ids.size(); ++i) found.push_back(toMarker(ids[i], corners[i]));
    return found;
  }
  const PictureNoise noise = measurePictureNoise(gray);
  if (noise.noSignal) return found;
  const cv::Mat* picture = &gray;
  double sigma = noise.sigma;
  if (noise.sigma > kHeavyGrainSigma) {
    // Heavy grain turns into thousands of contours; a light blur removes most of them and costs
    // less than it saves. Markers big enough to read in such grain survive it.
    cv::blur(gray, smoothed_, cv::Size(3, 3));
    picture = &smoothed_;
    sigma = measurePictureNoise(smoothed_).sigma;
  }
  const auto add = [&](const DetectedMarker& m) {
    if (std::none_of(found.begin(), found.end(),
                     [&](const DetectedMarker& f) { return sameMarker(f, m); }))
      found.push_back(m);
  };
  blurredTries_ = 0;
  for (const DetectedMarker& m : searchNearPrevious(*picture, sigma)) add(m);
  for (const DetectedMarker& m : detectIn(*picture, sigma)) add(m);
  detectCoarse(gray, noise.sigma, 2, found);
  detectCoarse(gray, noise.sigma, 4, found);
  return found;
}

void MarkerDetector::detectCoarse(const cv::Mat& gray, double noiseSigma, int factor,
                                  std::vector<DetectedMarker>& found) {
  // Area averaging divides the blur in pixels and cuts the grain.
  cv::resize(gray, half_, cv::Size(gray.cols / factor, gray.rows / factor), 0, 0, cv::INTER_AREA);
  const float scale = float(factor);
  const cv::Point2f offset((scale - 1) / 2, (scale - 1) / 2);
  std::vector<int> ids;
  std::vector<std::vector<cv::Point2f>> corners, rejected;
  cv::aruco::detectMarkers(half_, dictionary_, corners, ids, coarseParameters_, rejected);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Reduced pixel centres to full-resolution ones.
    const DetectedMarker m = toMarker(ids[i], corners[i], offset, scale);
    if (std::any_of(found.begin(), found.end(),
                    [&](const DetectedMarker& f) { return sameMarker(f, m); }))
      continue;
    std::vector<cv::Point2f> full(m.corners.begin(), m.corners.end());
    if (!standsOut(gray, full, ids[i], noiseSigma)) continue;
    // At quarter resolution a patch of checkered cloth can pass for a marker: the cells must
    // read the same id at full resolution, with an all-black border.
    if (factor > 2) {
      std::optional<ShadedRead> again =
          readShadedMarker(gray, full, *dictionary_, noiseSigma, kMinContrast);
      // A blurred marker's cells run into one another at full resolution: read it with the blur
      // modelled, which must give the same id on its own.
      if (!again) again = readBlurredMarker(gray, full, *dictionary_, noiseSigma, kMinContrast);
      if (!again || again->id != ids[i]) continue;
    }
    found.push_back(m);
  }
  // Glare or a shadow across a marker defeats the library's one threshold per candidate.
  int tries = 0;
  for (const auto& candidate : rejected) {
    const DetectedMarker quad = toMarker(-1, candidate, offset, scale);
    if (quad.side() < kShadedMinSide) continue;
    const cv::Point2f middle = quad.centre();
    const bool inside = std::any_of(found.begin(), found.end(), [&](const DetectedMarker& f) {
      const std::vector<cv::Point2f> c(f.corners.begin(), f.corners.end());
      return cv::pointPolygonTest(c, middle, false) >= 0;
    });
    if (inside) continue;
    if (++tries > kShadedMaxCandidates) break;
    const std::vector<cv::Point2f> full(quad.corners.begin(), quad.corners.end());
    std::optional<ShadedRead> read =
        readCandidate(gray, full, *dictionary_, noiseSigma, kMinContrast);
    if (!read && quad.side() <= kBlurredMaxSide && blurredTries_ < kBlurredMaxCandidates) {
      ++blurredTries_;
      read = readBlurredMarker(gray, full, *dictionary_, noiseSigma, kMinContrast);
    }
    if (!read) continue;
    DetectedMarker m;
    m.id = read->id;
    m.corners = read->corners;
    found.push_back(m);
  }
}

std::vector<DetectedMarker> MarkerDetector::searchNearPrevious(const cv::Mat& gray,
                                                               double noiseSigma) {
  std::vector<DetectedMarker> found;
  const cv::Rect picture(0, 0, gray.cols, gray.rows);
  for (const DetectedMarker& last : previous_) {
    const int margin = int(last.side() * kTrackMargin) + 8;
    const std::vector<cv::Point2f> lastCorners(last.corners.begin(), last.corners.end());
    const cv::Rect box = cv::boundingRect(lastCorners);
    const cv::Rect area =
        cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
        picture;
    if (area.width < 16 || area.height < 16) continue;
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(gray(area), dictionary_, corners, ids, trackingParameters_);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const DetectedMarker m =
          toMarker(ids[i], corners[i], cv::Point2f(float(area.x), float(area.y)));
      const std::vector<cv::Point2f> full(m.corners.begin(), m.corners.end());
      if (!standsOut(gray, full, m.id, noiseSigma)) continue;
      if (std::none_of(found.begin(), found.end(),
                       [&](const DetectedMarker& f) { return sameMarker(f, m); }))
        found.push_back(m);
    }
  }
  return found;
}

std::vector<DetectedMarker> MarkerDetector::detectIn(const cv::Mat& gray, double noiseSigma) {
  std::vector<int> ids;
  std::vector<DetectedMarker> found;
  std::vector<std::vector<cv::Point2f>> corners, rejected;
  cv::aruco::detectMarkers(gray, dictionary_, corners, ids, parameters_, rejected);
  std::vector<cv::Rect> markers;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    markers.push_back(cv::boundingRect(corners[i]));
    if (standsOut(gray, corners[i], ids[i], noiseSigma))
      found.push_back(toMarker(ids[i], corners[i]));
  }
  rescueSmall(gray, rejected, markers, noiseSigma, found);
  return found;
}

bool MarkerDetector::standsOut(const cv::Mat& gray, const std::vector<cv::Point2f>& corners, int id,
                               double noiseSigma) const {
  const cv::Mat bits = cv::aruco::Dictionary::getBitsFromByteList(
      dictionary_->bytesList.rowRange(id, id + 1), dictionary_->markerSize);
  return markerContrast(gray, corners, bits) >=
         std::max(kMinContrast, kContrastPerNoise * noiseSigma);
}

void MarkerDetector::rescueSmall(const cv::Mat& gray,
                                 const std::vector<std::vector<cv::Point2f>>& rejected,
                                 const std::vector<cv::Rect>& markers, double noiseSigma,
                                 std::vector<DetectedMarker>& found) {
  int tries = 0;
  for (const auto& candidate : rejected) {
    const cv::Rect box = cv::boundingRect(candidate);
    if (std::max(box.width, box.height) > kRescueMaxSide) continue;
    // A square inside a marker already read (its data cells often form one) is not another.
    const cv::Point middle(box.x + box.width / 2, box.y + box.height / 2);
    if (std::any_of(markers.begin(), markers.end(),
                    [&](const cv::Rect& m) { return m.contains(middle); }))
      continue;
    if (++tries > kRescueMaxCandidates) break;
    // Half a candidate of margin all round, so the enlarged crop shows the whole quiet zone.
    const int pad = std::max(box.width, box.height) / 2 + 2;
    const cv::Rect crop =
        cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad) &
        cv::Rect(0, 0, gray.cols, gray.rows);
    cv::resize(gray(crop), enlarged_, cv::Size(), kRescueScale, kRescueScale, cv::INTER_LINEAR);
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(enlarged_, dictionary_, corners, ids, rescueParameters_);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Only the candidate itself counts: a neighbour in the margin was read in the first pass.
      const DetectedMarker m =
          toMarker(ids[i], corners[i], cv::Point2f(float(crop.x), float(crop.y)), 1 / kRescueScale);
      if (!box.contains(cv::Point(m.centre()))) continue;
      // Enlarging keeps the noise deviation, so the same contrast rule applies.
      if (standsOut(enlarged_, corners[i], ids[i], noiseSigma)) found.push_back(m);
    }
  }
}
