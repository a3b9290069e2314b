#pragma once

#include <QThreadPool>
#include <functional>
#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace engine {

/// Starts `task` on `pool`, like QThreadPool::start. Qt hands the task to a pool thread under its
/// own mutex, which ThreadSanitizer cannot see inside Qt's uninstrumented library; in a
/// ThreadSanitizer build the hand-over is also declared to it here, so that what the caller wrote
/// before starting the task (its captures, the data they point to) counts as written before the
/// task reads it. The declaration uses one fixed address, which the pool thread can name before
/// it reads anything of the task (the task's own storage is among what it must not read first).
/// Elsewhere this is QThreadPool::start and nothing more.
inline void startOnPool(QThreadPool& pool, std::function<void()> task) {
#if defined(__SANITIZE_THREAD__)
  static char handOver;
  std::function<void()> run = [task = std::move(task)] {
    __tsan_acquire(&handOver);
    task();
  };
  __tsan_release(&handOver);
  pool.start(std::move(run));
#else
  pool.start(std::move(task));
#endif
}

}  // namespace engine
