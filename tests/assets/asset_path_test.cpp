#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/platform/asset_path.h"

namespace {

// A file created for one test under `root`/assets/, removed again with any folders it made.
class ProbeFile {
 public:
  ProbeFile(const QString& root, const QString& relative)
      : path_(root + QLatin1Char('/') + relative) {
    const QDir dir = QFileInfo(path_).dir();
    // Remember the topmost folder this probe creates, so cleaning up removes only that.
    if (!dir.exists()) created_ = topmostMissing(dir.absolutePath());
    QDir().mkpath(dir.absolutePath());
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly)) file.write("probe");
  }
  ~ProbeFile() {
    QFile::remove(path_);
    if (!created_.isEmpty()) QDir(created_).removeRecursively();
  }
  const QString& path() const { return path_; }

 private:
  static QString topmostMissing(QString folder) {
    while (!QFileInfo::exists(QFileInfo(folder).absolutePath()))
      folder = QFileInfo(folder).absolutePath();
    return folder;
  }

  QString path_;
  QString created_;
};

QString uniqueRelative() {
  return QStringLiteral("assets/images/probe_%1.png").arg(QCoreApplication::applicationPid());
}

// Catches a lookup that searches in the wrong order, forgets the executable's folder, or falls
// back on the source tree the library was built from (which a shipped library must not know).
TEST(AssetPath, SearchesBesideTheExecutableThenItsParentOnly) {
  const QString appDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
  const QStringList roots = engine::assetSearchRoots();
  ASSERT_EQ(roots.size(), 2);
  EXPECT_EQ(roots.at(0), appDir);
  EXPECT_EQ(roots.at(1), QDir::cleanPath(appDir + QStringLiteral("/..")));
  EXPECT_FALSE(roots.contains(QDir::cleanPath(QStringLiteral(ZV_SOURCE_DIR))));
}

// Catches a lookup that returns a later root's copy when an earlier one has the file, or keeps
// pointing at a copy that is gone.
TEST(AssetPath, PrefersTheFirstRootThatHoldsTheFile) {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QString relative = uniqueRelative();
  const QString besidePath = QDir::cleanPath(appDir + QLatin1Char('/') + relative);
  {
    ProbeFile parentCopy(appDir + QStringLiteral("/.."), relative);
    {
      ProbeFile besideCopy(appDir, relative);
      EXPECT_EQ(engine::assetPath(relative), QDir::cleanPath(besideCopy.path()));
    }
    EXPECT_EQ(engine::assetPath(relative), QDir::cleanPath(parentCopy.path()));
  }
  // Found nowhere: the path beside the executable, so an error names where it was expected.
  EXPECT_EQ(engine::assetPath(relative), besidePath);
}

// Catches a lookup that mangles names with spaces or non-ASCII characters, which several
// pictures have.
TEST(AssetPath, FindsCommittedAssetsWithAwkwardNames) {
  for (const char* name : {"assets/images/top1_icon 2.png", "assets/images/btn_返回.png",
                           "assets/images/ziz标题01.png"}) {
    const QString path = engine::assetPath(QString::fromUtf8(name));
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << name;
    EXPECT_TRUE(QFileInfo::exists(path)) << name;
  }
}

}  // namespace
