/*
 * Asks the desktop to show a file and reports the outcome through a callback. revealFile picks the
 * route: on macOS, unless the options carry a bus, it starts a process; otherwise it makes an
 * asynchronous D-Bus call, and openFolder takes over when the bus is not connected or the call
 * ends in an error. Results come back through the event loop, so the application object must exist
 * and its loop must run for the callback to arrive.
 */
#include "engine/platform/file_reveal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace engine {

namespace {

using Done = std::function<void(const RevealResult&)>;

// openFolder can have its result while revealFile is still on the stack; queueing it on the
// application object keeps done from running inside the caller.
void deliverLater(Done done, RevealResult result) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [done = std::move(done), result] {
        if (done) done(result);
      },
      Qt::QueuedConnection);
}

// The reason in why reaches the caller only when the folder cannot be opened either; otherwise the
// result is ok and carries no error.
void openFolder(const QString& path, const QString& why, const RevealOptions& options, Done done) {
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
  const bool opened =
      options.openFolder ? options.openFolder(folder) : QDesktopServices::openUrl(folder);
  RevealResult result;
  result.ok = opened;
  result.how = QStringLiteral("folder");
  if (!opened) result.error = why + "; the folder could not be opened either";
  deliverLater(std::move(done), result);
}

#ifdef Q_OS_MACOS
void revealWithOpen(const QString& path, Done done) {
  auto* process = new QProcess(QCoreApplication::instance());
  QObject::connect(process, &QProcess::finished, process,
                   [process, done](int code, QProcess::ExitStatus status) {
                     RevealResult result;
                     result.how = QStringLiteral("open -R");
                     result.ok = status == QProcess::NormalExit && code == 0;
                     if (!result.ok) result.error = QStringLiteral("open exited with %1").arg(code);
                     process->deleteLater();
                     if (done) done(result);
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, done](QProcess::ProcessError error) {
                     // A process that never started emits no finished signal, so it is reported
                     // here. Other errors, such as a crash, are followed by finished; answering
                     // them here too would call done twice.
                     if (error != QProcess::FailedToStart) return;
                     RevealResult result;
                     result.how = QStringLiteral("open -R");
                     result.error = process->errorString();
                     process->deleteLater();
                     if (done) done(result);
                   });
  process->start(QStringLiteral("open"), revealCommandArguments(path));
}
#endif

}  // namespace

QStringList revealCommandArguments(const QString& path) {
  return {QStringLiteral("-R"), path};
}

QStringList showItemsUris(const QString& path) {
  return {QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded())};
}

void revealFile(const QString& path, Done done, RevealOptions options) {
#ifdef Q_OS_MACOS
  if (!options.bus) {
    revealWithOpen(path, std::move(done));
    return;
  }
#endif
  const QDBusConnection bus = options.bus.value_or(QDBusConnection::sessionBus());
  if (!bus.isConnected()) {
    openFolder(path, QStringLiteral("no session bus"), options, std::move(done));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << showItemsUris(path) << QString();
  // A file manager that stays silent for busTimeout (5000 ms by default) finishes the watcher with
  // an error, which leads to openFolder as well.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(options.busTimeout.count())),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, path, options, done = std::move(done)] {
                     watcher->deleteLater();
                     if (watcher->isError()) {
                       openFolder(path, "no file manager answered: " + watcher->error().message(),
                                  options, done);
                       return;
                     }
                     RevealResult result;
                     result.ok = true;
                     result.how = QStringLiteral("file manager");
                     if (done) done(result);
                   });
}

}  // namespace engine
