#pragma once

#include <QObject>
#include <QPointer>
#include <Qt>
#include <functional>

class QWindow;

/// Tells its owner when the application is paused: its window was hidden or minimised (Qt's
/// application state hidden or suspended, or the window itself minimised or hidden). Losing the
/// focus to another program is no pause: the boards run on while the operator works elsewhere.
class PauseWatch : public QObject {
  Q_OBJECT
 public:
  /// Watches the application and `window` (may be null: the application state only).
  PauseWatch(QWindow* window, std::function<void()> onPaused, QObject* parent = nullptr);

  /// The application states that count as paused.
  static bool pausedState(Qt::ApplicationState state);
  /// The window states that count as paused.
  static bool pausedWindowState(Qt::WindowStates state);

 private:
  void report();

  std::function<void()> onPaused_;
};
