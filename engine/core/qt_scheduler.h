#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <unordered_set>

#include "engine/core/scheduler.h"

class QTimer;

namespace engine {

/// Production scheduler: precise Qt timers on the thread that owns it (the UI thread).
class QtScheduler : public QObject, public Scheduler {
  Q_OBJECT
 public:
  explicit QtScheduler(QObject* parent = nullptr);
  ~QtScheduler() override;

  Millis now() const override { return Millis(clock_.elapsed()); }
  SteadyTime steadyNow() const override { return steadyClockNow(); }
  void postFromAnyThread(Task fn) override;
  std::size_t pendingCount() const override { return timers_.size(); }

 protected:
  Handle schedule(Millis delay, Millis period, Task fn) override;

 private:
  void drop(QTimer* timer);

  QElapsedTimer clock_;
  std::unordered_set<QTimer*> timers_;
};

}  // namespace engine
