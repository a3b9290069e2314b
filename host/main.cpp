#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "engine/platform/package_info.h"
#include "host/host_options.h"
#include "host/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(engine::packageName());
  QApplication::setApplicationVersion(engine::packageVersion());
  QApplication::setQuitOnLastWindowClosed(true);

  QString error;
  const auto options = parseHostOptions(QApplication::arguments(), &error);
  if (!options) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return error.isEmpty() || QApplication::arguments().contains("--help") ? 0 : 2;
  }

  MainWindow window(*options);
  options->fullscreen ? window.showFullScreen() : window.show();
  // Take the keyboard at once, so the code field of the entry page can be typed into.
  window.raise();
  window.activateWindow();
  window.start();
  if (options->quitAfterMs > 0) {
    QTimer::singleShot(options->quitAfterMs, &window, [&window, shot = options->screenshot] {
      if (!shot.isEmpty()) window.grab().save(shot);
      window.close();
    });
  }
  return application.exec();
}
