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
  /// Renders frames over `durationMs` of virtual time; appends their paint times to `frames`.
  void run(int durationMs, std::vector<double>& frames);
  const QImage& lastFrame() const { return image_; }

  static double percentile(std::vector<double> values, double p);

 private:
  QGraphicsScene* scene_;
  engine::ManualScheduler* scheduler_;
  QImage image_;
};
