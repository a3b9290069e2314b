#include "app/vision/marker_detector.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "app/vision/marker_contrast.h"
#include "app/vision/picture_noise.h"

namespace {
// Rejected candidates up to this side (pixels) get a second reading, enlarged: at two pixels
// per cell the first pass samples too few pixels to read the bits.
constexpr int kRescueMaxSide = 24;
constexpr double kRescueScale = 3;
// Noise can make many small candidates; a frame gets at most this many second readings.
constexpr int kRescueMaxCandidates = 6;
// A marker's cells must differ by this many noise deviations, and by this many gray levels.
constexpr double kContrastPerNoise = 3;
constexpr double kMinContrast = 30;
}  // namespace

MarkerDetector::MarkerDetector(DetectorSetup setup)
    : setup_(setup),
      dictionary_(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100)),
      parameters_(detectorParameters(setup)),
      rescueParameters_(rescueParameters()) {}

MarkerDetection MarkerDetector::detect(const BgrFrameRef& frame) {
  MarkerDetection result;
  result.error = bgrFrameError(frame);
  if (!result.ok()) return result;
  try {
    const cv::Mat bgr(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.data));
    cv::cvtColor(bgr, gray_, cv::COLOR_BGR2GRAY);
    result.ids = detectGray(gray_);
  } catch (const cv::Exception& e) {
    result.error = e.what();
  }
  return result;
}

std::vector<int> MarkerDetector::detectGray(const cv::Mat& gray) {
  std::vector<int> ids;
  std::vector<std::vector<cv::Point2f>> corners, rejected;
  if (setup_ == DetectorSetup::reference) {
    cv::aruco::detectMarkers(gray, dictionary_, corners, ids, parameters_);
    return ids;
  }
  const PictureNoise noise = measurePictureNoise(gray);
  if (noise.noSignal) return ids;
  std::vector<int> found;
  cv::aruco::detectMarkers(gray, dictionary_, corners, found, parameters_, rejected);
  for (std::size_t i = 0; i < found.size(); ++i)
    if (standsOut(gray, corners[i], found[i], noise.sigma)) ids.push_back(found[i]);
  rescueSmall(gray, rejected, noise.sigma, ids);
  return ids;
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
                                 double noiseSigma, std::vector<int>& ids) {
  int tries = 0;
  for (const auto& candidate : rejected) {
    const cv::Rect box = cv::boundingRect(candidate);
    if (std::max(box.width, box.height) > kRescueMaxSide) continue;
    if (++tries > kRescueMaxCandidates) break;
    // Half a candidate of margin all round, so the enlarged crop shows the whole quiet zone.
    const int pad = std::max(box.width, box.height) / 2 + 2;
    const cv::Rect crop =
        cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad) &
        cv::Rect(0, 0, gray.cols, gray.rows);
    cv::resize(gray(crop), enlarged_, cv::Size(), kRescueScale, kRescueScale, cv::INTER_LINEAR);
    std::vector<int> found;
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(enlarged_, dictionary_, corners, found, rescueParameters_);
    for (std::size_t i = 0; i < found.size(); ++i) {
      // Only the candidate itself counts: a neighbour in the margin was read in the first pass.
      const cv::Point2f centre =
          (corners[i][0] + corners[i][1] + corners[i][2] + corners[i][3]) * (0.25 / kRescueScale);
      if (!box.contains(cv::Point(int(centre.x) + crop.x, int(centre.y) + crop.y))) continue;
      // Enlarging keeps the noise deviation, so the same contrast rule applies.
      if (standsOut(enlarged_, corners[i], found[i], noiseSigma)) ids.push_back(found[i]);
    }
  }
}
