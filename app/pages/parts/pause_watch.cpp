/*
 * Joins the application's state, the window's state and the window's visibility into one callback.
 * Nothing here merges them, so one pause can be reported more than once.
 */
#include "app/pages/parts/pause_watch.h"

#include <QGuiApplication>
#include <QWindow>

PauseWatch::PauseWatch(QWindow* window, std::function<void()> onPaused, QObject* parent)
    : QObject(parent), onPaused_(std::move(onPaused)) {
  // The cast gives null without a GUI application object, and its state is then not watched.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (pausedState(s)) report();
    });
  if (!window) return;
  connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState s) {
    if (pausedWindowState(s)) report();
  });
  connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
    // The window going away because the application quits is no pause.
    if (!visible && !QCoreApplication::closingDown()) report();
  });
}

bool PauseWatch::pausedState(Qt::ApplicationState state) {
  return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

bool PauseWatch::pausedWindowState(Qt::WindowStates state) {
  // The states are flags, so a window both minimised and maximised still counts.
  return state.testFlag(Qt::WindowMinimized);
}

void PauseWatch::report() {
  // Calling an empty std::function would throw.
  if (onPaused_) onPaused_();
}
