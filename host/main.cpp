#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/platform/package_info.h"
#include "host/host_options.h"
#include "host/main_window.h"

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(engine::packageName());
  QCoreApplication::setApplicationVersion(engine::packageVersion());

  // Options are read before the GUI starts, so --help and --version answer with no display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const HostCommand command = parseHostCommand(arguments, QProcessEnvironment::systemEnvironment());
  if (!command.options) {
    std::fputs(qPrintable(command.text.endsWith('\n') ? command.text : command.text + '\n'),
               command.exitCode == 0 ? stdout : stderr);
    return command.exitCode;
  }
  const HostOptions& options = *command.options;

  // The operator's log: every line also goes to a file per day in the user's state folder.
  QString why;
  if (auto log = openHostLog(options, engine::LogFile::defaultFolder(engine::packageName()), &why))
    engine::setLogFile(std::move(log));
  else
    std::fprintf(stderr, "no log file: %s\n", qPrintable(why));
  engine::logText("start " + engine::packageName() + " " + engine::packageVersion());

  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);

  MainWindow window(options);
  options.fullscreen ? window.showFullScreen() : window.show();
  // Take the keyboard at once, so the code field of the entry page can be typed into.
  window.raise();
  window.activateWindow();
  window.start();
  if (options.quitAfterMs > 0) {
    QTimer::singleShot(options.quitAfterMs, &window, [&window, shot = options.screenshot] {
      if (!shot.isEmpty()) window.grab().save(shot);
      window.close();
    });
  }
  const int exitCode = application.exec();
  // Work still running on the shared pool may post to the window's scheduler: it ends before the
  // window (and the scheduler) does.
  QThreadPool::globalInstance()->waitForDone();
  return exitCode;
}
