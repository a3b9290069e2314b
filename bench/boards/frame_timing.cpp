/*
 * Steps a scene through virtual time, measures how long each frame takes to draw into one reused
 * image, and reduces the collected times to percentiles.
 */
#include "frame_timing.h"

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <ctime>

FrameTiming::FrameTiming(QGraphicsScene& scene, engine::ManualScheduler& scheduler)
    : scene_(&scene),
      scheduler_(&scheduler),
      image_(1920, 1080, QImage::Format_ARGB32_Premultiplied) {}

double FrameTiming::paintFrame() {
  const auto start = std::chrono::steady_clock::now();
  image_.fill(Qt::black);
  QPainter painter(&image_);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  scene_->render(&painter, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080));
  painter.end();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void FrameTiming::run(int durationMs, std::vector<double>& frames, std::vector<double>* cpuFrames) {
  // A started step counts as a whole frame: 1600 ms gives 100 frames, 1601 ms gives 101.
  for (int t = 0; t < durationMs; t += 16) {
    // Advancing before either clock is read keeps the work the scheduler runs here out of the
    // frame's figures.
    scheduler_->advance(engine::Millis(16));
    const double cpuStart = processCpuMs();
    frames.push_back(paintFrame());
    if (cpuFrames) cpuFrames->push_back(processCpuMs() - cpuStart);
  }
}

double FrameTiming::processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double FrameTiming::percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Adding 0.5 rounds to the nearest index: 100 values at p = 0.95 give 94.55, hence index 94.
  const auto i = std::size_t(p * double(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}
