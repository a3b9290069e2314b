#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <set>

#include "asset_manifest.h"
#include "engine/platform/asset_path.h"

namespace {

QString assetsRoot() {
  return QFileInfo(engine::assetPath(QStringLiteral("assets/images"))).absolutePath();
}

class PictureAssetTest : public testing::TestWithParam<PictureAsset> {};

// Catches a missing, unreadable or wrongly sized picture, or one saved in the wrong format
// for its name (a PNG renamed .jpg still loads, but not as what the name says).
TEST_P(PictureAssetTest, LoadsAtTheSizeItsScreenDrawsIt) {
  const PictureAsset& asset = GetParam();
  const QString path = engine::assetPath(QString::fromUtf8(asset.path));
  ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(image.size(), asset.pixels);
  EXPECT_EQ(format, path.endsWith(QStringLiteral(".jpg")) ? QByteArray("jpeg") : QByteArray("png"));
}

// Catches an overlay that would paint a box over what lies under it (opaque corners), and a
// surface that would let the screen behind show through.
TEST_P(PictureAssetTest, IsClearOrOpaqueAsItIsLayered) {
  const PictureAsset& asset = GetParam();
  const QImage image(engine::assetPath(QString::fromUtf8(asset.path)));
  ASSERT_FALSE(image.isNull());
  const QPoint corners[] = {{0, 0},
                            {image.width() - 1, 0},
                            {0, image.height() - 1},
                            {image.width() - 1, image.height() - 1}};
  for (const QPoint& corner : corners) {
    const int alpha = qAlpha(image.pixel(corner));
    if (asset.layer == Layer::kOverlay)
      EXPECT_EQ(alpha, 0) << "corner " << corner.x() << "," << corner.y();
    else
      EXPECT_EQ(alpha, 255) << "corner " << corner.x() << "," << corner.y();
  }
}

INSTANTIATE_TEST_SUITE_P(AllPictures, PictureAssetTest, testing::ValuesIn(pictureAssets()),
                         [](const testing::TestParamInfo<PictureAsset>& instance) {
                           return testNameOf(instance.param.path, instance.index);
                         });

// Catches a picture that covers the camera image: the frame's window (560 × 420 design units in
// its middle) and the middle of the coloured light strip must be fully clear, while the frame
// around the window is solid.
TEST(CameraFrameAssets, LeaveTheCameraPictureVisible) {
  const QImage frame(engine::assetPath(QStringLiteral("assets/images/cam_frame.png")));
  ASSERT_FALSE(frame.isNull());
  const double k = frame.width() / 617.0;
  const QRect window(qRound((617 - 560) / 2.0 * k) + 12, qRound((472 - 420) / 2.0 * k) + 12,
                     qRound(560 * k) - 24, qRound(420 * k) - 24);
  for (int y = window.top(); y <= window.bottom(); y += 7)
    for (int x = window.left(); x <= window.right(); x += 7)
      ASSERT_EQ(qAlpha(frame.pixel(x, y)), 0) << "window pixel " << x << "," << y;
  EXPECT_EQ(qAlpha(frame.pixel(qRound(15 * k), qRound(60 * k))), 255);
  EXPECT_EQ(qAlpha(frame.pixel(frame.width() / 2, qRound(10 * k))), 255);

  for (int i = 1; i <= 3; ++i) {
    const QImage light(
        engine::assetPath(QStringLiteral("assets/images/cam_frame_light%1.png").arg(i)));
    ASSERT_FALSE(light.isNull());
    for (int x = light.width() / 10; x < light.width() * 9 / 10; x += 5)
      ASSERT_EQ(qAlpha(light.pixel(x, light.height() / 2)), 0) << "light " << i << " at " << x;
  }
}

// Catches a stray, misnamed or missing file: the folders hold exactly the named assets (names
// with spaces and non-ASCII characters included).
TEST(AssetFolders, HoldExactlyTheNamedFiles) {
  const QString root = assetsRoot();
  std::set<QString> onDisk;
  for (const char* folder : {"images", "sounds", "videos"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), QDir::Files);
    while (it.hasNext())
      onDisk.insert(QStringLiteral("assets/%1/").arg(QLatin1String(folder)) +
                    QFileInfo(it.next()).fileName());
  }
  std::set<QString> named;
  for (const QString& path : allAssetPaths()) named.insert(path);
  EXPECT_EQ(named.size(), 64u);
  for (const QString& path : named)
    EXPECT_TRUE(onDisk.count(path)) << "missing " << path.toStdString();
  for (const QString& path : onDisk)
    EXPECT_TRUE(named.count(path)) << "unexpected " << path.toStdString();
}

}  // namespace
