#pragma once

#include <QGraphicsItem>
#include <QPainterPath>
#include <memory>
#include <vector>

#include "app/ui/view_kit.h"

namespace engine {
class Scheduler;
}

class NetwordImg;
class PathAnimation;
class UserVo;

/// The track map: the competition's track picture in a 650 × 500 box and, over it, one moving
/// pilot mark (PathAnimation) per pilot on the track path, in the pilots' order. An empty entry of
/// the pilots list gets no mark.
class CamTrackNew : public QGraphicsItem {
 public:
  static constexpr double kWidth = 650;
  static constexpr double kHeight = 500;
  /// The path is moved this far right on the map.
  static constexpr double kShiftX = 2;

  CamTrackNew(const app::ViewKit& kit, const std::vector<std::shared_ptr<UserVo>>& pilots,
              QGraphicsItem* parent = nullptr);

  /// The competition's track path, parsed, in the map's coordinates.
  const QPainterPath& path() const { return path_; }
  /// The path the marks follow: `path` moved kShiftX to the right.
  const QPainterPath& scaledPath() const { return scaledPath_; }
  /// The marks, one per present pilot, in the pilots' order.
  const std::vector<PathAnimation*>& animations() const { return animations_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  QPainterPath path_;
  QPainterPath scaledPath_;
  NetwordImg* picture_ = nullptr;
  std::vector<PathAnimation*> animations_;
};
