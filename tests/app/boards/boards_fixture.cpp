#include "boards_fixture.h"

#include "app/untils/my_consts.h"
#include "support/pictures.h"

namespace boards_test {

namespace {

/// A screen that shows nothing: stands in for routes the test does not look at.
class BlankPage : public engine::Page {
 public:
  using Page::Page;
};

}  // namespace

BoardsHarness::BoardsHarness(std::optional<std::vector<engine::RouteEntry>> routes)
    : AppHarness(std::move(routes)) {
  fake = std::make_shared<engine::FakeHttpTransport>(scheduler);
  context().setHttpTransport(fake);
  context().setImageLoader(std::make_shared<engine::ImageLoader>(
      scheduler,
      [this](const QUrl& url, engine::ImageLoader::FetchDone done) {
        ++pictureFetches[url.toString()];
        static const QByteArray bytes = testing_support::pngBytes(Qt::red, QSize(4, 4));
        // Posted rather than called at once, so the answer arrives when the scheduler next runs.
        scheduler.post([done, bytes = bytes] { done({true, bytes, {}}); });
      },
      engine::ImageLoader::Options{}));
  VideoMedia media;
  media.makePlayer = [this] {
    // Each player gets a fresh log: `videos` follows the newest one, while `allVideos` keeps the
    // earlier ones.
    videos = std::make_shared<FakeVideoPlayer::Log>();
    allVideos.push_back(videos);
    return std::make_unique<FakeVideoPlayer>(videos);
  };
  // The argument is ignored, so queued draws must already suit the caller.
  media.randomInt = [this](int) {
    if (randomDraws.empty()) return 0;
    const int n = randomDraws.front();
    randomDraws.erase(randomDraws.begin());
    return n;
  };
  context().videoMediaSlot() = std::make_shared<VideoMedia>(media);
  sounds->clock = [this] { return scheduler.now(); };
  MyConsts::sounds().setPlayerFactory([this] { return std::make_unique<FakeAudioPlayer>(sounds); });
}

std::vector<engine::RouteEntry> BoardsHarness::routesWithBlank(
    const QStringList& blank, std::shared_ptr<SeenArguments> seen) {
  std::vector<engine::RouteEntry> routes = RouterManager::routes();
  for (auto& r : routes)
    if (blank.contains(r.name))
      r.factory = [seen, name = r.name](const QVariantList& args) -> std::unique_ptr<engine::Page> {
        // Opening the same route again replaces the arguments noted before.
        if (seen) (*seen)[name] = args;
        return std::make_unique<BlankPage>(app::AppContext::current().scheduler());
      };
  return routes;
}

void BoardsHarness::settlePictures() {
  auto loader = context().imageLoader();
  scheduler.runPending();
  // Each round waits for posted work and then runs it, which may start more; the limit of 100
  // rounds ends the loop even if a picture never arrives.
  for (int i = 0; i < 100 && loader->inFlight() > 0; ++i) {
    scheduler.waitForPosted(std::chrono::seconds(5));
    scheduler.runPending();
  }
}

}  // namespace boards_test
