#include <gtest/gtest.h>

#include "engine/ui/design_canvas.h"
#include "support/qt_app.h"

namespace {
struct CanvasTest : testing_support::WithQtApp, ::testing::Test {
  engine::DesignCanvas canvas;
};
}  // namespace

// Catches scaling by height, or a visible height that ignores the window's aspect.
TEST_F(CanvasTest, ScalesByWidthAndFollowsAspect) {
  struct Case {
    QSize window;
    double scale;
    double visibleHeight;
  };
  const Case cases[] = {{{1920, 1080}, 1.0, 1080},
                        {{960, 540}, 0.5, 1080},
                        {{1280, 1024}, 1280 / 1920.0, 1536},
                        {{2560, 1080}, 2560 / 1920.0, 810}};
  for (const auto& c : cases) {
    std::vector<QSizeF> seen;
    canvas.addLayoutListener([&](QSizeF s) { seen.push_back(s); });
    canvas.resize(c.window);
    canvas.show();
    QApplication::processEvents();
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-9) << c.window.width();
    EXPECT_NEAR(canvas.visibleSize().height(), c.visibleHeight, 1e-6) << c.window.width();
    EXPECT_DOUBLE_EQ(canvas.visibleSize().width(), 1920);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), canvas.visibleSize());
    // A design point maps to window pixels by the width ratio in both directions.
    EXPECT_EQ(canvas.mapFromScene(QPointF(960, 540)),
              QPoint(qRound(960 * c.scale), qRound(540 * c.scale)));
  }
}
