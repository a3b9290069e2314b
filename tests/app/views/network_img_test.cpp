#include "app/untils/network_img.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGraphicsRectItem>
#include <QUuid>
#include <deque>

#include "app/managers/http_manager.h"
#include "app/ui/spinner.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/image_loader.h"
#include "support/app_harness.h"
#include "support/pictures.h"

using testing_support::AppHarness;
using testing_support::pngBytes;

namespace {

/// The harness with a memory-only loader on the scene whose fetches the test answers.
struct ImgFixture : AppHarness {
  std::deque<engine::ImageLoader::FetchDone> fetches;
  int fetchCount = 0;
  ImgFixture() {
    context().setImageLoader(std::make_shared<engine::ImageLoader>(
        scheduler,
        [this](const QUrl&, engine::ImageLoader::FetchDone done) {
          ++fetchCount;
          fetches.push_back(std::move(done));
        },
        engine::ImageLoader::Options{}));
  }
  NetwordImg* add(const QString& url) {
    auto* img = new NetwordImg(kit(), url, QSizeF(45, 45));
    scene().addItem(img);
    return img;
  }
  template <class Pred>
  bool pumpUntil(Pred done) {
    for (int i = 0; i < 50 && !done(); ++i) {
      scheduler.runPending();
      if (!done()) scheduler.waitForPosted(std::chrono::seconds(5));
    }
    return done();
  }
};

}  // namespace

// Catches a box that shows nothing while loading, keeps the spinner over the picture, or shows
// a broken picture instead of the error placeholder.
TEST(NetwordImg, SpinnerThenPictureOrErrorPlaceholder) {
  ImgFixture f;
  NetwordImg* ok = f.add("http://h/ok.png");
  NetwordImg* bad = f.add("http://h/bad.png");
  EXPECT_EQ(ok->state(), NetwordImg::State::Loading);
  EXPECT_TRUE(ok->spinnerShown());
  ASSERT_TRUE(f.pumpUntil([&] { return f.fetches.size() == 2; }));
  f.fetches[0]({true, pngBytes(Qt::red), {}});
  f.fetches[1]({false, {}, "HTTP 404"});
  ASSERT_TRUE(f.pumpUntil([&] {
    return ok->state() != NetwordImg::State::Loading && bad->state() != NetwordImg::State::Loading;
  }));
  EXPECT_EQ(ok->state(), NetwordImg::State::Loaded);
  EXPECT_FALSE(ok->spinnerShown());
  EXPECT_EQ(ok->image().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(bad->state(), NetwordImg::State::Failed);
  EXPECT_FALSE(bad->spinnerShown());
}

// Catches boards that fetch every avatar again when they rebuild, or flash a spinner over a
// picture already in memory; and an empty address left spinning.
TEST(NetwordImg, RebuiltBoardsShowCachedPicturesAtOnce) {
  ImgFixture f;
  NetwordImg* first = f.add("http://h/avatar.png");
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  f.fetches.front()({true, pngBytes(Qt::green), {}});
  ASSERT_TRUE(f.pumpUntil([&] { return first->state() == NetwordImg::State::Loaded; }));
  delete first;

  NetwordImg* again = f.add("http://h/avatar.png");
  EXPECT_EQ(again->state(), NetwordImg::State::Loaded);
  EXPECT_FALSE(again->spinnerShown());
  EXPECT_EQ(f.fetchCount, 1);

  NetwordImg* none = f.add("");
  EXPECT_EQ(none->state(), NetwordImg::State::Failed);
}

// Catches a late answer reaching a picture that was already destroyed (a board that closed), and
// a loader that drops the answer instead of caching it for the rebuilt board.
TEST(NetwordImg, AnswerAfterTheViewClosedIsHarmless) {
  ImgFixture f;
  NetwordImg* img = f.add("http://h/late.png");
  ASSERT_TRUE(f.pumpUntil([&] { return !f.fetches.empty(); }));
  delete img;
  f.fetches.front()({true, pngBytes(Qt::blue), {}});
  const auto loader = f.context().imageLoader();
  ASSERT_TRUE(f.pumpUntil([&] { return loader->inFlight() == 0; }));
  NetwordImg* again = f.add("http://h/late.png");
  EXPECT_EQ(again->state(), NetwordImg::State::Loaded);
  EXPECT_EQ(again->image().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(f.fetchCount, 1);
}

// Catches a picture built under a parent that is already on screen (a title card made on a
// carousel turn, a board row) that never starts loading and spins for ever.
TEST(NetwordImg, BuiltUnderAParentOnScreenStartsLoading) {
  ImgFixture f;
  auto* row = new QGraphicsRectItem(0, 0, 100, 100);
  f.scene().addItem(row);
  auto* img = new NetwordImg(f.kit(), "http://h/row.png", QSizeF(45, 45), row);
  f.scheduler.runPending();
  ASSERT_EQ(f.fetches.size(), 1u);
  f.fetches.front()({true, pngBytes(Qt::red), {}});
  EXPECT_TRUE(f.pumpUntil([&] { return img->state() == NetwordImg::State::Loaded; }));
  EXPECT_FALSE(img->spinnerShown());
  delete row;
}

// Catches a default loader that bypasses the service client's transport (tests could not script
// pictures, and the stand-in could not serve them) or asks with the wrong method.
TEST(NetwordImg, DefaultLoaderFetchesThroughTheServiceTransport) {
  AppHarness h;
  auto transport = std::make_shared<engine::FakeHttpTransport>(h.scheduler);
  const QString path = "/avatar-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png";
  transport->enqueue(path, engine::FakeHttpTransport::answer(pngBytes(Qt::yellow)));
  h.context().setHttpTransport(transport);
  auto* img = new NetwordImg(h.kit(), "http://standin.local" + path, QSizeF(45, 45));
  h.scene().addItem(img);
  for (int i = 0; i < 50 && img->state() == NetwordImg::State::Loading; ++i) {
    h.scheduler.runPending();
    if (img->state() == NetwordImg::State::Loading)
      h.scheduler.waitForPosted(std::chrono::seconds(5));
  }
  ASSERT_EQ(transport->countFor(path), 1u);
  EXPECT_EQ(transport->requests().back().method, "GET");
  EXPECT_EQ(img->state(), NetwordImg::State::Loaded);
  delete img;
}

// Catches a spinner that keeps ticking on a covered screen.
TEST(Spinner, TicksOnlyWhileShown) {
  AppHarness h;
  auto* page = new QGraphicsRectItem(0, 0, 100, 100);
  auto* spinner = new Spinner(h.scheduler, 40, QColor(0xFF183577), 4, page);
  EXPECT_FALSE(spinner->ticking());
  h.scene().addItem(page);
  EXPECT_TRUE(spinner->ticking());
  page->hide();
  EXPECT_FALSE(spinner->ticking());
  page->show();
  EXPECT_TRUE(spinner->ticking());
  delete page;
}
