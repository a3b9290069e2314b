#pragma once

#include <QGraphicsScene>
#include <QImage>
#include <vector>

#include "engine/testing/manual_scheduler.h"

/// Paint times of the real scene on the raster engine: each frame renders the 1920 × 1080 canvas
/// into a QImage, then virtual time moves on by one animation frame (16 ms).
class FrameTiming {
 public:
  FrameTiming(QGraphicsScene& scene, engine::ManualScheduler& scheduler);

  /// Renders one frame; returns its paint time in milliseconds.
  double paintFrame();
  /// Renders frames over `durationMs` of virtual time; appends their paint times to `frames`
  /// and, when given, the process's CPU time of each to `cpuFrames`.
  void run(int durationMs, std::vector<double>& frames, std::vector<double>* cpuFrames = nullptr);
  const QImage& lastFrame() const { return image_; }

  static double percentile(std::vector<double> values, double p);
  /// CPU time the process has used so far, all threads (the raster engine hands large fills to
  /// worker threads), in milliseconds. Beside the wall time of a frame it shows how much of that
  /// was work and how much was waiting for a core on a busy machine.
  static double processCpuMs();

 private:
  QGraphicsScene* scene_;
  engine::ManualScheduler* scheduler_;
  QImage image_;
};
