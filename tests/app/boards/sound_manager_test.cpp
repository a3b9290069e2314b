#include "app/managers/sound_manager.h"
#include "app/untils/my_consts.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "engine/platform/asset_path.h"

using boards_test::FakeAudioPlayer;

namespace {

/// A sound manager on fake players whose loads the test answers.
struct SoundsTest : ::testing::Test, testing_support::WithQtApp {
  testing_support::ContextHarness harness;
  std::shared_ptr<FakeAudioPlayer::Log> log = std::make_shared<FakeAudioPlayer::Log>();
  SoundManager& sounds = MyConsts::sounds();

  SoundsTest() {
    log->clock = [this] { return harness.scheduler.now(); };
    sounds.setPlayerFactory([this] { return std::make_unique<FakeAudioPlayer>(log); });
  }
  /// Answers the oldest load still waiting.
  void answer(bool ok) {
    ASSERT_FALSE(log->pending.empty());
    auto [path, done] = std::move(log->pending.front());
    log->pending.erase(log->pending.begin());
    done(ok, ok ? QString() : QStringLiteral("broken"));
  }
  static QString path(const char* asset) { return engine::assetPath(asset); }
  int plays(const char* asset) { return log->plays[path(asset)]; }
};

}  // namespace

// Catches a chain that loads in parallel or out of order, or that goes on after a failure.
TEST_F(SoundsTest, PreloadChainRunsInOrderAndStopsAtTheFirstFailure) {
  bool finished = false, allLoaded = true;
  sounds.preloadInOrder(SoundManager::effects(), [&](bool all) {
    finished = true;
    allLoaded = all;
  });
  ASSERT_EQ(log->loads.size(), 1u) << "one load at a time";
  EXPECT_EQ(log->loads[0], path("assets/sounds/FristMarkerSound.mp3"));
  answer(true);
  EXPECT_EQ(log->loads.back(), path("assets/sounds/MarkerSound.mp3"));
  answer(true);
  EXPECT_EQ(log->loads.back(), path("assets/sounds/CompleteSound.mp3"));
  answer(false);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(allLoaded);
  EXPECT_EQ(log->loads.size(), 3u) << "Start, BtnClick and Finish stay unloaded";
  EXPECT_NE(sounds.player("Marker"), nullptr);
  EXPECT_EQ(sounds.player("CompleteSound"), nullptr);
  sounds.play("Finish");
  sounds.play("CompleteSound");
  sounds.play("Marker");
  EXPECT_EQ(plays("assets/sounds/MarkerSound.mp3"), 1);
  EXPECT_EQ(plays("assets/sounds/finish.mp3"), 0);
}

// Catches the six effects under the wrong names or assets.
TEST_F(SoundsTest, EffectTableNamesAndAssets) {
  const std::vector<std::pair<QString, QString>> expected = {
      {"FristMarker", "assets/sounds/FristMarkerSound.mp3"},
      {"Marker", "assets/sounds/MarkerSound.mp3"},
      {"CompleteSound", "assets/sounds/CompleteSound.mp3"},
      {"Start", "assets/sounds/start.mp3"},
      {"BtnClick", "assets/sounds/btn.mp3"},
      {"Finish", "assets/sounds/finish.mp3"}};
  ASSERT_EQ(SoundManager::effects().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(SoundManager::effects()[i].name, expected[i].first);
    EXPECT_EQ(SoundManager::effects()[i].asset, expected[i].second);
  }
}

// Catches play on an unknown name, on a sound still loading, or on a released player doing
// something, and a dispose that empties the map.
TEST_F(SoundsTest, PlayOnlyWhatIsLoadedAndNotReleased) {
  sounds.play("Nope");
  sounds.preload("Marker", "assets/sounds/MarkerSound.mp3");
  sounds.play("Marker");
  EXPECT_EQ(plays("assets/sounds/MarkerSound.mp3"), 0) << "still loading";
  answer(true);
  sounds.play("Marker");
  sounds.play("Marker");  // a second call restarts the same player
  EXPECT_EQ(plays("assets/sounds/MarkerSound.mp3"), 2);
  sounds.dispose();
  EXPECT_EQ(sounds.size(), 1u) << "released players stay in the map";
  EXPECT_EQ(log->releases[path("assets/sounds/MarkerSound.mp3")], 1);
  sounds.play("Marker");
  EXPECT_EQ(plays("assets/sounds/MarkerSound.mp3"), 2);
  // The next preload replaces the released player, and the sound plays again.
  sounds.preload("Marker", "assets/sounds/MarkerSound.mp3");
  answer(true);
  sounds.play("Marker");
  EXPECT_EQ(plays("assets/sounds/MarkerSound.mp3"), 3);
}

// Catches a replaced player left loaded (and audible) beside its replacement.
TEST_F(SoundsTest, PreloadReplacesAndReleasesThePreviousPlayer) {
  sounds.preload("Start", "assets/sounds/start.mp3");
  answer(true);
  engine::AudioPlayer* first = sounds.player("Start");
  sounds.preload("Start", "assets/sounds/start.mp3");
  EXPECT_EQ(sounds.player("Start"), first) << "replaced only once the new one loaded";
  answer(true);
  EXPECT_NE(sounds.player("Start"), first);
  EXPECT_EQ(log->releases[path("assets/sounds/start.mp3")], 1);
}

// Catches a stopped chain that keeps loading the rest.
TEST_F(SoundsTest, CancelledChainStopsAfterTheLoadInFlight) {
  engine::Handle chain = sounds.preloadInOrder(SoundManager::effects());
  chain.cancel();
  answer(true);
  EXPECT_EQ(log->loads.size(), 1u);
  EXPECT_NE(sounds.player("FristMarker"), nullptr);
}

// Catches an effect that overlaps itself (a new player per play, or a restart that does not stop
// the sound already playing): "Marker" twice, 100 ms apart, is heard as one sound that starts over
// at the second call; a different effect plays beside it.
TEST_F(SoundsTest, PlayingAgainRestartsTheSoundInsteadOfOverlappingIt) {
  log->length = engine::Millis(600);
  sounds.preload("Marker", "assets/sounds/MarkerSound.mp3");
  sounds.preload("FristMarker", "assets/sounds/FristMarkerSound.mp3");
  answer(true);
  answer(true);
  const QString marker = path("assets/sounds/MarkerSound.mp3");
  sounds.play("Marker");
  harness.scheduler.advance(engine::Millis(100));
  sounds.play("Marker");
  sounds.play("FristMarker");
  using engine::Millis;
  struct Moment {
    int at;
    int heard;
    int startedAt;  // of the one voice heard
  };
  for (const Moment& m : {Moment{50, 1, 0}, Moment{100, 1, 100}, Moment{650, 1, 100},
                          Moment{699, 1, 100}, Moment{700, 0, 0}}) {
    const auto heard = log->heard(marker, Millis(m.at));
    ASSERT_EQ(int(heard.size()), m.heard) << "at " << m.at << " ms";
    if (m.heard == 1) {
      EXPECT_EQ(heard[0].start, Millis(m.startedAt)) << "at " << m.at << " ms";
    }
  }
  EXPECT_EQ(log->heard(path("assets/sounds/FristMarkerSound.mp3"), Millis(150)).size(), 1u);
}
