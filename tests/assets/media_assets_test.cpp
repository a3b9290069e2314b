#include <gtest/gtest.h>

#include "asset_manifest.h"
#include "engine/platform/asset_path.h"
#include "media_probe.h"

namespace {

class SoundAssetTest : public testing::TestWithParam<MediaAsset> {};

// Catches a sound the player cannot open (broken or mislabelled MP3), one of the wrong length,
// and one that carries no audio stream.
TEST_P(SoundAssetTest, LoadsInThePlayerWithItsLength) {
  const MediaAsset& asset = GetParam();
  const PlayerProbe probe = probeWithPlayer(engine::assetPath(QString::fromUtf8(asset.path)));
  ASSERT_TRUE(probe.loaded) << probe.error.toStdString();
  EXPECT_TRUE(probe.hasAudio);
  EXPECT_GE(probe.seconds, asset.minSeconds);
  EXPECT_LE(probe.seconds, asset.maxSeconds);
}

// Catches a sound that decodes to silence or to a whisper (normalisation lost) or clips, and a
// stream that ends early: the decoded samples must span the length and peak near full scale.
TEST_P(SoundAssetTest, DecodesWholeAtANormalisedLevel) {
  const MediaAsset& asset = GetParam();
  const DecodeProbe probe = decodeAudio(engine::assetPath(QString::fromUtf8(asset.path)));
  ASSERT_TRUE(probe.finished) << probe.error.toStdString();
  EXPECT_GE(probe.seconds, asset.minSeconds);
  EXPECT_LE(probe.seconds, asset.maxSeconds);
  EXPECT_GT(probe.peak, 0.7);
  EXPECT_LT(probe.peak, 1.0);
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundAssetTest, testing::ValuesIn(soundAssets()),
                         [](const testing::TestParamInfo<MediaAsset>& instance) {
                           return testNameOf(instance.param.path, instance.index);
                         });

class ClipAssetTest : public testing::TestWithParam<MediaAsset> {};

// Catches a clip the video screens could not show (undecodable, no picture track) or one
// shorter than the time its screen stays up.
TEST_P(ClipAssetTest, LoadsAsVideoLongEnoughForItsScreen) {
  const MediaAsset& asset = GetParam();
  const PlayerProbe probe = probeWithPlayer(engine::assetPath(QString::fromUtf8(asset.path)));
  ASSERT_TRUE(probe.loaded) << probe.error.toStdString();
  EXPECT_TRUE(probe.hasVideo);
  EXPECT_GE(probe.seconds, asset.minSeconds);
  EXPECT_LE(probe.seconds, asset.maxSeconds);
  // Not every backend reports the resolution before playback; when it does, it must be full HD.
  if (probe.resolution.isValid()) {
    EXPECT_EQ(probe.resolution, QSize(1920, 1080));
  }
}

INSTANTIATE_TEST_SUITE_P(AllClips, ClipAssetTest, testing::ValuesIn(clipAssets()),
                         [](const testing::TestParamInfo<MediaAsset>& instance) {
                           return testNameOf(instance.param.path, instance.index);
                         });

}  // namespace
