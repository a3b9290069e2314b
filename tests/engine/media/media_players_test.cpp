#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/media/qt_audio_player.h"
#include "engine/media/qt_video_player.h"
#include "engine/media/silent_audio_player.h"
#include "engine/platform/asset_path.h"
#include "engine/testing/manual_scheduler.h"
#include "support/qt_app.h"

namespace {

struct Outcome {
  bool ok = false;
  QString error;
};

/// Real players under virtual time: Qt Multimedia reports through the Qt event loop, the players
/// hand the outcome on through the scheduler.
struct MediaTest : ::testing::Test, testing_support::WithQtApp {
  engine::ManualScheduler scheduler;

  /// Runs the event loop and the scheduler until `outcome` is set, for at most `limit` of real
  /// decoder time.
  bool waitFor(const std::optional<Outcome>& outcome,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!outcome && std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      scheduler.runPending();
      if (!outcome) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return outcome.has_value();
  }
  static auto into(std::optional<Outcome>& out) {
    return [&out](bool ok, const QString& e) { out = Outcome{ok, e}; };
  }
};

}  // namespace

// Catches sound assets that the player cannot decode (an MP3 without an audio output attached
// never loads) or a load reported inside the call.
TEST_F(MediaTest, QtAudioPlayerLoadsEverySoundAsset) {
  for (const char* asset : {"assets/sounds/FristMarkerSound.mp3", "assets/sounds/MarkerSound.mp3",
                            "assets/sounds/CompleteSound.mp3", "assets/sounds/start.mp3",
                            "assets/sounds/btn.mp3", "assets/sounds/finish.mp3"}) {
    SCOPED_TRACE(asset);
    engine::QtAudioPlayer player(scheduler);
    std::optional<Outcome> outcome;
    player.load(engine::assetPath(asset), into(outcome));
    EXPECT_FALSE(outcome.has_value()) << "never inside the call";
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_TRUE(outcome->ok) << outcome->error.toStdString();
    player.play();
    player.release();
    EXPECT_TRUE(player.released());
    player.play();  // does nothing on a released player
  }
}

// Catches a missing file reported as loaded.
TEST_F(MediaTest, AudioPlayersRefuseAMissingFile) {
  QTemporaryDir dir;
  const QString missing = QDir(dir.path()).filePath("none.mp3");
  {
    engine::QtAudioPlayer player(scheduler);
    std::optional<Outcome> outcome;
    player.load(missing, into(outcome));
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_FALSE(outcome->ok);
    EXPECT_FALSE(player.loaded());
  }
  {
    engine::SilentAudioPlayer player(scheduler);
    std::optional<Outcome> outcome;
    player.load(missing, into(outcome));
    EXPECT_FALSE(outcome.has_value());
    scheduler.runPending();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    std::optional<Outcome> real;
    engine::SilentAudioPlayer other(scheduler);
    other.load(engine::assetPath("assets/sounds/btn.mp3"), into(real));
    scheduler.runPending();
    ASSERT_TRUE(real.has_value());
    EXPECT_TRUE(real->ok);
  }
}

// Catches a released player whose pending report still arrives (and touches a dead owner).
TEST_F(MediaTest, ReleasedAudioPlayerReportsNothing) {
  engine::QtAudioPlayer player(scheduler);
  std::optional<Outcome> outcome;
  player.load(engine::assetPath("assets/sounds/btn.mp3"), into(outcome));
  player.release();
  EXPECT_FALSE(waitFor(outcome, std::chrono::milliseconds(500)));
}

// Catches a clip that does not open, or an aspect ratio not taken from the clip.
TEST_F(MediaTest, QtVideoPlayerOpensAClipAndReportsItsShape) {
  engine::QtVideoPlayer player(scheduler);
  EXPECT_DOUBLE_EQ(player.aspectRatio(), 1.0) << "1 before initialisation";
  ASSERT_NE(player.videoSink(), nullptr);
  std::optional<Outcome> outcome;
  player.initialize(engine::assetPath("assets/videos/logo2.mov"), into(outcome));
  ASSERT_TRUE(waitFor(outcome));
  ASSERT_TRUE(outcome->ok) << outcome->error.toStdString();
  EXPECT_TRUE(player.isInitialized());
  EXPECT_NEAR(player.aspectRatio(), 16.0 / 9.0, 1e-6);
  player.play();
  EXPECT_TRUE(player.isPlaying());
  player.pause();
  EXPECT_FALSE(player.isPlaying());
  player.release();
  player.play();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_DOUBLE_EQ(player.aspectRatio(), 1.0);
}

// Catches a clip that cannot be read reported as initialised.
TEST_F(MediaTest, QtVideoPlayerFailsOnAFileThatIsNoClip) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("broken.mov");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is not a movie");
  file.close();
  engine::QtVideoPlayer player(scheduler);
  std::optional<Outcome> outcome;
  player.initialize(path, into(outcome));
  ASSERT_TRUE(waitFor(outcome));
  EXPECT_FALSE(outcome->ok);
  EXPECT_FALSE(player.isInitialized());
  EXPECT_DOUBLE_EQ(player.aspectRatio(), 1.0);
}
