#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <functional>
#include <vector>

namespace engine {

/// The window's view of the design canvas: a scene laid out in 1920 × 1080 design units, scaled
/// by window width ÷ 1920 in both directions. The visible canvas height follows the window's
/// aspect (1920 × height ÷ width design units).
class DesignCanvas : public QGraphicsView {
  Q_OBJECT
 public:
  static constexpr double kDesignWidth = 1920;
  static constexpr double kDesignHeight = 1080;

  explicit DesignCanvas(QWidget* parent = nullptr);

  QGraphicsScene& designScene() { return scene_; }
  /// Window pixels per design unit.
  double scaleFactor() const { return scale_; }
  /// Visible canvas in design units.
  QSizeF visibleSize() const { return visible_; }
  /// Called with the new visible size whenever the window is resized.
  void addLayoutListener(std::function<void(QSizeF)> listener);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  QGraphicsScene scene_;
  double scale_ = 1;
  QSizeF visible_{kDesignWidth, kDesignHeight};
  std::vector<std::function<void(QSizeF)>> listeners_;
};

}  // namespace engine
