/*
 * Renders one synthetic camera's flight to a video file and pairs it with the gate crossings from
 * the flight plan. The plan settles the frame count first; then the writer opens, the device
 * starts and the clock is stepped once per frame. Crossings come from the same plan up to the same
 * frame count, so video and truth cover the same span. A failure on the way returns early with
 * `error` set and no crossings.
 */
#include "flight_recording.h"

#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "camhive/plugin/virtual/synthetic_backend.h"
#include "engine/media/video_file_writer.h"

FlightRecording recordSyntheticFlight(const std::string& path, camhive::SyntheticOptions options,
                                      int camera, double seconds) {
  FlightRecording recording;
  options.manualClock = true;
  // `camera` counts from 0, so camera 2 needs at least three cameras.
  options.cameras = std::max(options.cameras, camera + 1);
  options.onFrameDelivered = nullptr;
  const int fps = int(std::lround(options.framesPerSecond));
  // The writer takes a whole rate and crossing times divide by it, so 29.97 is refused instead of
  // being rounded to 30.
  if (fps < 1 || std::abs(options.framesPerSecond - fps) > 1e-9) {
    recording.error = path + ": the frame rate must be a whole number of frames per second";
    return recording;
  }
  camhive::SyntheticBackend backend(options);
  const camhive::FlightPlan& plan = backend.camera(camera).plan();
  // To the end of the leg under way at `seconds`: the file ends in a turn, between gates.
  const auto wanted = std::int64_t(std::ceil(std::max(0.0, seconds) * fps));
  std::int64_t frames = 0;
  // Walks the legs until one ends at or after the wanted frame: with 1800 wanted and legs ending
  // at 1750 and 1830, the file gets 1830 frames.
  for (int i = 0;; ++i) {
    const camhive::FlightLeg leg = plan.leg(i);
    // A crashed leg, or one whose index is not the one asked for, ends the search; the file still
    // reaches at least one frame into it.
    if (leg.crashed || leg.index != i) {
      frames = std::max(wanted, leg.startFrame + 1);
      break;
    }
    if (leg.endFrame() >= wanted) {
      frames = leg.endFrame();
      break;
    }
  }

  engine::VideoFileWriter writer;
  engine::VideoWriterOptions format;
  format.width = 640;
  format.height = 480;
  format.framesPerSecond = fps;
  if (std::string why = writer.open(path, format); !why.empty()) {
    recording.error = why;
    return recording;
  }
  std::string error;
  auto device = backend.open(camera, error);
  if (!device || !device->setFormat({640, 480, camhive::kSyntheticFourcc}, error)) {
    recording.error = path + ": " + error;
    return recording;
  }
  cv::Mat bgr;
  const bool started = device->start(
      [&](const camhive::BgraImage& image) {
        // Wraps the delivered pixels without copying; the cast is there because cv::Mat takes a
        // non-const pointer.
        const cv::Mat picture(image.height, image.width, CV_8UC4,
                              const_cast<std::uint8_t*>(image.data), std::size_t(image.stride));
        cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
        // The first write error is kept, and it also ends the stepping loop below.
        if (error.empty()) error = writer.write(bgr.data, bgr.total() * bgr.elemSize());
      },
      error);
  if (!started) {
    recording.error = path + ": " + error;
    return recording;
  }
  for (std::int64_t i = 0; i < frames && error.empty(); ++i) backend.step(camera);
  device->stop();
  if (error.empty()) error = writer.finish();
  if (!error.empty()) {
    recording.error = error;
    return recording;
  }
  recording.frames = int(frames);
  for (const camhive::FlightLeg& leg : plan.crossedBefore(double(frames))) {
    recording.crossings.push_back(TrueCrossing{options.gates.at(std::size_t(leg.gateIndex)).name,
                                               camhive::FlightPlan::crossingFrame(leg) / fps,
                                               leg.lap, leg.lapLine});
  }
  return recording;
}

std::string truthText(const FlightRecording& recording) {
  std::string text = "# gate\tcrossing_s\tlap\tlap_line\n";
  for (const TrueCrossing& c : recording.crossings) {
    char seconds[48];
    std::snprintf(seconds, sizeof seconds, "%.4f", c.seconds);
    text += c.gate + '\t' + seconds + '\t' + std::to_string(c.lap) + '\t' +
            (c.lapLine ? "1" : "0") + '\n';
  }
  return text;
}
