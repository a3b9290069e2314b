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
  /// Paint only the parts of the canvas whose items changed (for a page whose items all paint
  /// within their bounds), or the whole canvas on every change (the default; any page is right).
  /// Switching back to the whole canvas repaints it at once.
  void setPartialRepaint(bool on);
  bool partialRepaint() const { return viewportUpdateMode() != FullViewportUpdate; }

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
