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
// Above this noise deviation (gray levels) the picture is blurred lightly before detection.
constexpr double kHeavyGrainSigma = 12;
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
  } catch (const std::exception& e) {
    // cv::Exception, or no memory for a picture: the frame is lost, the camera view goes on.
    result.error = e.what();
  }
  return result;
}

std::vector<int> MarkerDetector::detectGray(const cv::Mat& gray) {
  CV_Assert(gray.type() == CV_8UC1);
  std::vector<int> ids;
  if (setup_ == DetectorSetup::reference) {
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(gray, dictionary_, corners, ids, parameters_);
    return ids;
  }
  const PictureNoise noise = measurePictureNoise(gray);
  if (noise.noSignal) return ids;
  if (noise.sigma <= kHeavyGrainSigma) return detectIn(gray, noise.sigma);
  // Heavy grain turns into thousands of contours; a light blur removes most of them and costs
  // less than it saves. Markers big enough to read in such grain survive it.
  cv::blur(gray, smoothed_, cv::Size(3, 3));
  return detectIn(smoothed_, measurePictureNoise(smoothed_).sigma);
}

std::vector<int> MarkerDetector::detectIn(const cv::Mat& gray, double noiseSigma) {
  std::vector<int> found, ids;
  std::vector<std::vector<cv::Point2f>> corners, rejected;
  cv::aruco::detectMarkers(gray, dictionary_, corners, found, parameters_, rejected);
  std::vector<cv::Rect> markers;
  for (std::size_t i = 0; i < found.size(); ++i) {
    markers.push_back(cv::boundingRect(corners[i]));
    if (standsOut(gray, corners[i], found[i], noiseSigma)) ids.push_back(found[i]);
  }
  rescueSmall(gray, rejected, markers, noiseSigma, ids);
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
                                 const std::vector<cv::Rect>& markers, double noiseSigma,
                                 std::vector<int>& ids) {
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
