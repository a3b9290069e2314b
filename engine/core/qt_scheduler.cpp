/*
 * Runs each delayed task from its own child QTimer on the scheduler's thread. The set of timers
 * holds the pending ones: a timer leaves it when its one-shot task fires or is cancelled.
 */
#include "engine/core/qt_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace engine {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
  clock_.start();
}

QtScheduler::~QtScheduler() {
  for (QTimer* t : timers_) t->disconnect();
}

Handle QtScheduler::schedule(Millis delay, Millis period, Task fn) {
  auto state = std::make_shared<CancelState>();
  auto* timer = new QTimer(this);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(period.count() == 0);
  timers_.insert(timer);
  const bool repeating = period.count() > 0;
  const auto first = delay;
  connect(timer, &QTimer::timeout, this,
          [this, timer, state, fn = std::move(fn), repeating, period, first]() {
            if (state->cancelled) return;
            if (!repeating) {
              state->onCancel = nullptr;
              drop(timer);
            } else if (first != period) {
              timer->setInterval(int(period.count()));
            }
            fn();
          });
  // The handle may outlive the scheduler; this pointer turns null with the timer, and then the
  // scheduler is not touched.
  QPointer<QTimer> guard(timer);
  state->onCancel = [this, guard] {
    if (guard) drop(guard);
  };
  timer->start(int(std::max<Millis::rep>(delay.count(), 0)));
  return Handle(state);
}

void QtScheduler::drop(QTimer* timer) {
  if (timers_.erase(timer) == 0) return;
  timer->stop();
  // Deferred because drop() can run inside this timer's own timeout, whose lambda is still
  // executing.
  timer->deleteLater();
}

void QtScheduler::postFromAnyThread(Task fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

}  // namespace engine
