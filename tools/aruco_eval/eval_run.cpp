/*
 * Measures marker detection over a folder of PNG files or the frames of one video, printing a line
 * per image and then the median and 95th percentile times. Both entry points pass their frames
 * through the same timed detection step, which returns ids, milliseconds and an error text. Folder
 * files are shared out among threads and printed after all have finished; video frames run in
 * order through one tracking detector. Results with an error go to the error stream and stay out
 * of the figures.
 */
#include "eval_run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <opencv2/core/utility.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/vision/marker_detector.h"
#include "app/vision/timing_summary.h"
#include "engine/media/video_file_reader.h"
#include "frame_files.h"

namespace {

struct FileResult {
  std::string name;
  std::string ids;  // comma-separated
  double ms = 0;
  std::string error;
};

std::string formatMs(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

FileResult detectTimed(const std::string& name, const std::vector<std::uint8_t>& bgr, int width,
                       int height, MarkerDetector& detector) {
  FileResult result{name, {}, 0, {}};
  // Only the detection call is timed, from the BGR bytes on, as the vision worker calls it.
  const auto start = std::chrono::steady_clock::now();
  const MarkerDetection detection = detector.detect({bgr.data(), bgr.size(), width, height});
  result.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!detection.ok()) result.error = detection.error;
  // The separator precedes each id but the first, so ids 3 and 17 give "3,17" and no ids leave the
  // field empty.
  for (std::size_t i = 0; i < detection.ids.size(); ++i)
    result.ids += (i ? "," : "") + std::to_string(detection.ids[i]);
  return result;
}

FileResult evaluate(const std::filesystem::path& file, MarkerDetector& detector) {
  const LoadedFrame frame = loadFrame(file);
  if (!frame.error.empty()) return FileResult{frame.name, {}, 0, frame.error};
  return detectTimed(frame.name, frame.bgr, frame.width, frame.height, detector);
}

void printSummary(const std::vector<double>& times, std::ostream& out) {
  const TimingSummary summary = summariseTimes(times);
  out << "frames=" << times.size() << " median_ms=" << formatMs(summary.medianMs)
      << " p95_ms=" << formatMs(summary.p95Ms) << '\n';
}

}  // namespace

int runEvaluation(const std::filesystem::path& dir, int threads, DetectorSetup setup,
                  std::ostream& out, std::ostream& errors) {
  const std::vector<std::filesystem::path> files = listPngFiles(dir);
  // Each of our threads runs one detection at a time; OpenCV adds none of its own.
  cv::setNumThreads(1);
  // Sized before the threads start, so each writes its own slots without a lock and the output
  // keeps the order of the file list.
  std::vector<FileResult> results(files.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    MarkerDetector detector(setup);
    // The atomic counter hands each index to one thread. With 3 files and 2 threads, 0, 1 and 2
    // are worked on, then the threads draw 3 and 4 and stop.
    for (std::size_t i = next++; i < files.size(); i = next++)
      results[i] = evaluate(files[i], detector);
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 4 threads start 3 here, and 0 or less
  // still runs one.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();

  std::vector<double> times;
  bool failed = false;
  for (const FileResult& r : results) {
    if (!r.error.empty()) {
      errors << r.name << ": " << r.error << '\n';
      failed = true;
      continue;
    }
    out << r.name << '\t' << r.ids << '\t' << formatMs(r.ms) << '\n';
    times.push_back(r.ms);
  }
  printSummary(times, out);
  if (files.empty()) errors << "no *.png files in " << dir.string() << '\n';
  return failed || times.empty() ? 1 : 0;
}

int runVideoEvaluation(const std::filesystem::path& file, DetectorSetup setup, std::ostream& out,
                       std::ostream& errors) {
  cv::setNumThreads(1);
  engine::VideoFileReader reader;
  if (const std::string error = reader.open(file.string()); !error.empty()) {
    errors << error << '\n';
    return 1;
  }
  MarkerDetector detector(setup);
  // Consecutive frames of one flight: the previous frame's markers are looked for first.
  detector.setTracking(true);
  std::vector<double> times;
  bool failed = false;
  engine::DecodedVideoFrame frame;
  // The index also advances past frames whose detection failed, so printed numbers keep matching
  // positions in the video.
  for (int index = 0; reader.next(frame); ++index) {
    const FileResult r =
        detectTimed(std::to_string(index), frame.bgr, frame.width, frame.height, detector);
    if (!r.error.empty()) {
      errors << r.name << ": " << r.error << '\n';
      failed = true;
      continue;
    }
    out << r.name << '\t' << r.ids << '\t' << formatMs(r.ms) << '\n';
    times.push_back(r.ms);
  }
  // The loop ends the same way at the end of the video and on a decoding error; only this check
  // tells them apart.
  if (!reader.error().empty()) {
    errors << reader.error() << '\n';
    failed = true;
  }
  printSummary(times, out);
  if (times.empty()) errors << "no frames in " << file.string() << '\n';
  return failed || times.empty() ? 1 : 0;
}
