#include "engine/platform/process_control.h"

#include <QCoreApplication>

namespace engine {

void quitApplication(int exitCode) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // Queued, so a caller deep inside an event handler finishes before the loop ends.
  QMetaObject::invokeMethod(
      app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

}  // namespace engine
