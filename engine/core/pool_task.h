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
/// task reads it. Elsewhere this is QThreadPool::start and nothing more.
inline void startOnPool(QThreadPool& pool, std::function<void()> task) {
#if defined(__SANITIZE_THREAD__)
  auto handOver = std::make_shared<std::function<void()>>(std::move(task));
  __tsan_release(handOver.get());
  pool.start([handOver] {
    __tsan_acquire(handOver.get());
    (*handOver)();
  });
#else
  pool.start(std::move(task));
#endif
}

}  // namespace engine
