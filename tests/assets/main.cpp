// The media checks decode through Qt Multimedia, which wants a GUI application object and a
// private runtime folder even when nothing is shown.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QString ownRuntimeDir;
  const QString home = qEnvironmentVariable("HOME");
  const bool homeWritable = !home.isEmpty() && QFileInfo(home).isWritable();
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !homeWritable) {
    std::string dir = "/tmp/assets_tests_runtime_XXXXXX";
    if (mkdtemp(dir.data())) {
      ownRuntimeDir = QString::fromStdString(dir);
      if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QByteArray(dir.c_str()));
      // The media backend keeps its plug-in registry under the home folder.
      if (!homeWritable) qputenv("HOME", QByteArray(dir.c_str()));
    }
  }
  int result = 0;
  {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (!ownRuntimeDir.isEmpty()) QDir(ownRuntimeDir).removeRecursively();
  return result;
}
