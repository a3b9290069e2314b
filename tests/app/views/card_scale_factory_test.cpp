#include <gtest/gtest.h>

#include "app/untils/big_purple_btn.h"
#include "app/untils/card_sacle_factory.h"
#include "support/app_harness.h"

using testing_support::AppHarness;

namespace {

/// A wrapper of 200 × 100 design units placed at (400, 300), counting its taps.
struct PressFixture : AppHarness {
  int taps = 0;
  CardScaleFactory* card = nullptr;
  PressFixture() {
    card = new CardScaleFactory(scheduler, QSizeF(200, 100), [this] { ++taps; });
    card->setChild(new QGraphicsRectItem(0, 0, 200, 100));
    card->setPos(400, 300);
    scene().addItem(card);
  }
  ~PressFixture() { delete card; }
  QPointF centre() const { return QPointF(500, 350); }
};

}  // namespace

// Catches a wrong threshold (> instead of >=), an axis ignored, or a sign lost: 17 window pixels
// in any direction still tap, 18 cancel.
TEST(CardScaleFactory, EighteenPixelRuleOnEitherAxis) {
  struct Case {
    double dx, dy;
    bool taps;
  };
  const Case cases[] = {{17, 0, true},  {0, 17, true},   {-17, -17, true}, {18, 0, false},
                        {0, 18, false}, {-18, 0, false}, {0, -18, false},  {12, 18, false}};
  for (const Case& c : cases) {
    PressFixture f;
    f.press(f.centre());
    f.moveTo(f.centre() + QPointF(c.dx, c.dy));
    f.release(f.centre() + QPointF(c.dx, c.dy));
    EXPECT_EQ(f.taps, c.taps ? 1 : 0) << c.dx << "," << c.dy;
  }
}

// Catches the rule measured in design units instead of window pixels: at half scale, 20 design
// units are 10 pixels (a tap) and 36 design units are 18 pixels (no tap).
TEST(CardScaleFactory, DistanceIsInWindowPixels) {
  for (auto [design, taps] : {std::pair{20.0, 1}, std::pair{36.0, 0}}) {
    PressFixture f;
    f.canvas->resize(960, 540);
    ASSERT_DOUBLE_EQ(f.canvas->scaleFactor(), 0.5);
    f.press(f.centre());
    f.moveTo(f.centre() + QPointF(design, 0));
    f.release(f.centre() + QPointF(design, 0));
    EXPECT_EQ(f.taps, taps) << design;
  }
}

// Catches a tap fired on press, a press that never shrinks, and content left small after the
// release.
TEST(CardScaleFactory, ShrinksWhilePressedAndTapsOnRelease) {
  PressFixture f;
  f.press(f.centre());
  EXPECT_EQ(f.taps, 0);
  f.advance(150);
  EXPECT_GT(f.card->scaleValue(), 0.95);
  EXPECT_LT(f.card->scaleValue(), 1.0);
  f.advance(200);
  EXPECT_DOUBLE_EQ(f.card->scaleValue(), 0.95);
  EXPECT_DOUBLE_EQ(f.card->child()->scale(), 0.95);
  f.release(f.centre());
  EXPECT_EQ(f.taps, 1);
  f.advance(300);
  EXPECT_DOUBLE_EQ(f.card->child()->scale(), 1.0);
}

// Catches a move past the limit that waits for the release before growing back, and a moved-back
// pointer that re-arms the tap.
TEST(CardScaleFactory, MovingAwayGrowsBackAtOnceAndStaysCancelled) {
  PressFixture f;
  f.press(f.centre());
  f.advance(300);
  f.moveTo(f.centre() + QPointF(0, 18));
  EXPECT_FALSE(f.card->pressed());
  EXPECT_EQ(f.card->scaleAnimationController().status(), engine::AnimationStatus::Reverse);
  f.advance(300);
  EXPECT_DOUBLE_EQ(f.card->scaleValue(), 1.0);
  f.moveTo(f.centre());
  f.release(f.centre());
  EXPECT_EQ(f.taps, 0);
}

// Catches a pointer taken away mid-press (item hidden, grab lost) that still taps or stays small.
TEST(CardScaleFactory, CancelledPointerNeverTaps) {
  PressFixture f;
  f.press(f.centre());
  f.advance(300);
  f.card->ungrabMouse();
  EXPECT_FALSE(f.card->pressed());
  f.advance(300);
  EXPECT_DOUBLE_EQ(f.card->scaleValue(), 1.0);
  f.release(f.centre());
  EXPECT_EQ(f.taps, 0);

  // The rule itself, without the scene: cancel then up.
  f.card->pointerDown(QPointF(0, 0));
  f.card->pointerCancel();
  f.card->pointerUp();
  EXPECT_EQ(f.taps, 0);
}

// Catches a button whose tap area or action is not wired through the wrapper, and a slant that
// is not centred on the button's box.
TEST(BigPurpleBtn, TapRunsActionAndSlantStaysCentred) {
  AppHarness h;
  int taps = 0;
  auto* btn = new BigPurpleBtn(h.scheduler, "知道了", 450, 100, [&taps] { ++taps; });
  btn->setPos(700, 500);
  h.scene().addItem(btn);
  h.tap(QPointF(700 + 225, 550));
  EXPECT_EQ(taps, 1);
  h.tap(QPointF(690, 450));  // outside
  EXPECT_EQ(taps, 1);

  const QPolygonF plate = btn->plateOutline();
  ASSERT_EQ(plate.size(), 5);
  EXPECT_NEAR(plate[0].x(), 20, 1e-9);                              // top edge moved right
  EXPECT_NEAR(plate[3].x(), 20 - std::tan(0.4) * 100, 1e-9);        // bottom edge slanted left
  EXPECT_NEAR(plate.boundingRect().center().x(), 225, 0.02 * 100);  // slant about the centre
  delete btn;
}
