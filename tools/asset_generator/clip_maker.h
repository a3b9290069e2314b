#pragma once

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

/// One full-screen transition clip, painted frame by frame.
class ClipScene {
 public:
  virtual ~ClipScene() = default;
  /// Paints the frame at `t_s` seconds onto a canvas of `size` pixels.
  virtual void paint(QPainter& painter, const QSizeF& size, double t_s) = 0;
};

struct ClipSpec {
  /// Path relative to the assets folder, e.g. "videos/logo.mov".
  QString path;
  double seconds = 0;
  std::function<std::unique_ptr<ClipScene>(const QSizeF&)> make;
};

/// The five transition clips.
std::vector<ClipSpec> clipCatalog();

/// Renders `item` at 1920 × 1080, 30 frames a second, and encodes it as H.264 (yuv420p) in a
/// QuickTime file at `file` through ffmpeg.
bool makeClip(const ClipSpec& item, const QString& file, QString* error);
