#include <gtest/gtest.h>

#include "app/untils/big_purple_btn.h"
#include "app/untils/img_toast_factory.h"
#include "app/untils/my_consts.h"
#include "app/untils/toast_factory.h"
#include "support/app_harness.h"

using testing_support::AppHarness;

namespace {

/// A plain dialog body, to stand under a card.
class Body : public QGraphicsObject {
 public:
  QRectF boundingRect() const override { return {0, 0, 300, 200}; }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

QPointF centreOf(const QGraphicsItem& item) {
  return item.mapToScene(item.boundingRect().center());
}

}  // namespace

// Catches an action that runs while the card is still up (an action that opens a screen would
// leave the dialog behind), and a barrier that swallows the button.
TEST(ToastFactory, ButtonClosesTheDialogThenRunsTheAction) {
  AppHarness h;
  std::size_t openWhenActionRan = 99;
  auto* card = new ToastFactory(h.scheduler, "比赛二维码信息不正确\n请重新扫描", "知道了",
                                [&] { openWhenActionRan = h.app->dialogs().count(); });
  MyConsts::showDialog(card);
  h.advance(300);
  ASSERT_EQ(h.app->dialogs().count(), 1u);
  h.tap(centreOf(card->button()));
  EXPECT_EQ(openWhenActionRan, 0u);
  EXPECT_FALSE(MyConsts::isDialogOpen());
  h.advance(400);
  EXPECT_TRUE(h.findAll<ToastFactory>().empty());
}

// Catches a second tap during the closing animation closing the dialog beneath and running the
// action twice.
TEST(ToastFactory, OnlyTheFirstTapCounts) {
  AppHarness h;
  int actions = 0;
  MyConsts::showDialog(new Body);
  auto* card =
      new ToastFactory(h.scheduler, "请联系凌澜飞屿官方开通权限", "我知道了", [&] { ++actions; });
  MyConsts::showDialog(card);
  h.advance(300);
  const QPointF button = centreOf(card->button());
  h.tap(button);
  h.advance(50);
  h.tap(button);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(h.app->dialogs().count(), 1u);
}

// Catches taps on the card body falling through to the barrier and dismissing the dialog.
TEST(DialogCards, TapOnTheCardBodyKeepsItOpen) {
  AppHarness h;
  auto* card = new ToastFactory(h.scheduler, "比赛二维码信息不正确\n请重新扫描", "知道了", {});
  MyConsts::showDialog(card);
  h.advance(300);
  h.tap(card->mapToScene(QPointF(40, 60)));
  EXPECT_EQ(h.app->dialogs().count(), 1u);

  auto* picture = new ImgToastFactory({});
  MyConsts::showDialog(picture);
  h.advance(300);
  h.tap(centreOf(*picture));
  EXPECT_EQ(h.app->dialogs().count(), 2u);
}

// Catches a close area in the wrong corner, and an action run before the dialog closed.
TEST(ImgToastFactory, CloseAreaInTheTopRightCornerClosesThenRunsAction) {
  AppHarness h;
  std::size_t openWhenActionRan = 99;
  int actions = 0;
  auto* card = new ImgToastFactory([&] {
    ++actions;
    openWhenActionRan = h.app->dialogs().count();
  });
  MyConsts::showDialog(card);
  h.advance(300);
  h.tap(card->mapToScene(QPointF(60, 40)));  // top-left corner: nothing
  EXPECT_EQ(actions, 0);
  h.tap(card->mapToScene(QPointF(ImgToastFactory::kWidth - 10, 10)));
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(openWhenActionRan, 0u);
}

// Catches a card taller or narrower than its content needs: a second line of message grows the
// card by one line and keeps the button inside it.
TEST(ToastFactory, CardFitsItsMessage) {
  AppHarness h;
  ToastFactory one(h.scheduler, "请联系凌澜飞屿官方开通权限", "我知道了", {});
  ToastFactory two(h.scheduler, "比赛二维码信息不正确\n请重新扫描", "知道了", {});
  EXPECT_DOUBLE_EQ(one.boundingRect().width(), MyConsts::toastWidth());
  const double line = two.boundingRect().height() - one.boundingRect().height();
  EXPECT_GT(line, 32);
  EXPECT_LT(line, 64);
  const QRectF button = two.button().mapRectToParent(two.button().boundingRect());
  EXPECT_NEAR(two.boundingRect().bottom() - button.bottom(), MyConsts::toastBottomH(), 1e-9);
  EXPECT_NEAR(button.center().x(), MyConsts::toastWidth() / 2, 1e-9);
}
