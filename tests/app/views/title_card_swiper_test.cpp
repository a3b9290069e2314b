#include "app/pages/parts/title_card_swiper.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>

#include "app/models/data_model.h"
#include "app/models/vos/user_title_vo.h"
#include "app/pages/parts/tittle_image.h"
#include "app/untils/network_img.h"
#include "engine/testing/manual_scheduler.h"
#include "engine/ui/image_loader.h"
#include "support/app_harness.h"

namespace {

/// A carousel on its own scene under virtual time, with no competition open at the start.
struct SwiperFixture : ::testing::Test, testing_support::WithQtApp {
  testing_support::ContextHarness harness;
  engine::ManualScheduler& scheduler = harness.scheduler;
  QGraphicsScene scene;
  std::unique_ptr<TitleCardSwiper> swiper;

  void SetUp() override {
    harness.context.setImageLoader(std::make_shared<engine::ImageLoader>(
        scheduler, [](const QUrl&, engine::ImageLoader::FetchDone) {},
        engine::ImageLoader::Options{}));
    swiper = std::make_unique<TitleCardSwiper>(app::ViewKit::of(harness.context));
    scene.addItem(swiper.get());
  }
  void TearDown() override { swiper.reset(); }
  void advance(int ms) { scheduler.advance(engine::Millis(ms)); }

  static std::shared_ptr<const UserTitleVo> record(const QString& name) {
    auto r = std::make_shared<UserTitleVo>();
    r->name = name;
    r->competitionTimeText = "2024.05.18";
    r->competitionAddress = "Hangar 3";
    r->image = "http://h/title.png";
    return r;
  }
};

}  // namespace

// Catches a carousel that turns to an empty second page before a competition is open.
TEST_F(SwiperFixture, OnePageUntilTheDetailIsKnown) {
  EXPECT_EQ(TitleCardSwiper::pageCount(), 1);
  advance(35000);
  EXPECT_EQ(swiper->currentPage(), 0);
  EXPECT_DOUBLE_EQ(swiper->offset(), 0);
  EXPECT_FALSE(swiper->moving());
  EXPECT_EQ(swiper->card(), nullptr);
}

// Catches a carousel that never takes up a detail arriving later, turns on the wrong period, or
// does not loop back to the title picture.
TEST_F(SwiperFixture, AlternatesEveryTenSecondsOnceTheDetailArrived) {
  advance(3000);
  DataModel::titleVo() = record("Spring Cup");
  EXPECT_EQ(TitleCardSwiper::pageCount(), 2);
  advance(6999);  // 9 999 ms
  EXPECT_FALSE(swiper->moving());
  EXPECT_EQ(swiper->currentPage(), 0);
  advance(1);
  ASSERT_NE(swiper->card(), nullptr);
  EXPECT_EQ(swiper->card()->record().name, "Spring Cup");
  EXPECT_TRUE(swiper->moving());
  advance(1000);
  EXPECT_EQ(swiper->currentPage(), 1);
  EXPECT_DOUBLE_EQ(swiper->pagePosition(1), 0);
  EXPECT_DOUBLE_EQ(swiper->card()->pos().x(), 0);
  advance(9000);
  EXPECT_EQ(swiper->currentPage(), 1);
  advance(1000);
  EXPECT_EQ(swiper->currentPage(), 0);
  EXPECT_DOUBLE_EQ(swiper->pagePosition(0), 0);
  // Moving on from the last page continues to the right: the title picture comes in from there.
  advance(9500);
  EXPECT_GT(swiper->pagePosition(1), 0);
  EXPECT_LT(swiper->pagePosition(1), 1);
}

// Catches a move on the wrong curve or duration: elastic-out with period 3.5 is at 0.98 of the
// way after half of its 1000 ms (linear would be 0.5) and settles exactly.
TEST_F(SwiperFixture, MovesAlongTheElasticCurve) {
  DataModel::titleVo() = record("Spring Cup");
  advance(10000 + 496);
  const double t = 0.496;
  const double expected = std::exp2(-10 * t) * std::sin((t - 3.5 / 4) * 2 * M_PI / 3.5) + 1;
  EXPECT_NEAR(swiper->offset(), expected, 1e-6);
  EXPECT_NEAR(expected, 0.98, 0.01);
  advance(504);
  EXPECT_DOUBLE_EQ(swiper->offset(), 1.0);
}

// Catches a carousel that keeps showing a card for a competition no longer open, or a timer
// that outlives the carousel.
TEST_F(SwiperFixture, DropsTheCardWhenTheRecordGoesAndStopsWithTheView) {
  DataModel::titleVo() = record("Spring Cup");
  advance(11000);
  ASSERT_EQ(swiper->currentPage(), 1);
  DataModel::titleVo().reset();
  advance(10000);
  EXPECT_EQ(swiper->card(), nullptr);
  EXPECT_EQ(swiper->currentPage(), 0);
  EXPECT_DOUBLE_EQ(swiper->offset(), 0);

  swiper.reset();
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Catches a page index past the title pictures read out of bounds instead of failing.
TEST_F(SwiperFixture, TitlePictureIndexIsChecked) {
  EXPECT_EQ(TitleCardSwiper::titleImagePath(0), "assets/images/ziz标题01.png");
  EXPECT_THROW(TitleCardSwiper::titleImagePath(2), std::out_of_range);
  EXPECT_THROW(TitleCardSwiper::titleImagePath(-1), std::out_of_range);
}

// Catches a long competition name that runs past two lines, and a card built without a record.
TEST_F(SwiperFixture, CompetitionCardCutsTheNameToTwoLines) {
  const app::ViewKit kit = app::ViewKit::of(harness.context);
  TittleImage card(kit,
                   record("Grand Prix of the Northern Valleys Open Championship Finals Weekend"));
  ASSERT_EQ(card.nameLines().size(), 2);
  EXPECT_TRUE(card.nameLines().back().endsWith(QChar(0x2026)));
  TittleImage shortName(kit, record("Spring Cup"));
  EXPECT_EQ(shortName.nameLines(), QStringList{"Spring Cup"});
  EXPECT_THROW(TittleImage(kit, nullptr), std::invalid_argument);
}
