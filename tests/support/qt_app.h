#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

namespace testing_support {

/// One QApplication for the whole test executable (headless through QT_QPA_PLATFORM=offscreen).
inline QApplication& ensureQtApp() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = [] {
    QStandardPaths::setTestModeEnabled(true);
    return new QApplication(argc, argv);
  }();
  return *app;
}

/// Inherit first so the application exists before any member (scenes, items) is built.
struct WithQtApp {
  WithQtApp() { ensureQtApp(); }
};

}  // namespace testing_support
