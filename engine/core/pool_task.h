#pragma once

#include <QThreadPool>
#include <functional>
#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// Exported by the ThreadSanitizer runtime, not declared in its header.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace engine {

/// Starts `task` on `pool`, like QThreadPool::start. Qt hands the task to a pool thread under its
/// own mutex, which ThreadSanitizer cannot see inside Qt's uninstrumented library; in a
/// ThreadSanitizer build the hand-over is also declared to it here, so that what the caller wrote
/// before starting the task (its captures, the data they point to) counts as written before the
/// task reads it. The declaration uses one fixed address, which the pool thread can name before
/// it reads anything of the task (the task's own storage is among what it must not read first).
///
/// The way back is declared too: the task's captures are destroyed on the pool thread before it
/// declares its end on the pool's own address, and waitForPool() acquires that address after
/// QThreadPool::waitForDone, so what the tasks of that pool did (memory they allocated, wrote or
/// freed) counts as done before the waiting thread goes on to destroy what they used.
/// Elsewhere this is QThreadPool::start and nothing more.
inline void startOnPool(QThreadPool& pool, std::function<void()> task) {
#if defined(__SANITIZE_THREAD__)
  static char handOver;
  std::function<void()> run = [task = std::move(task), done = &pool]() mutable {
    __tsan_acquire(&handOver);
    task();
    // Captures go here, on this thread, before the end is declared: the waiting thread may free
    // what they share as soon as it has acquired.
    task = nullptr;
    __tsan_release(done);
  };
  __tsan_release(&handOver);
  pool.start(std::move(run));
#else
  pool.start(std::move(task));
#endif
}

/// Waits for every task of `pool` to end, like QThreadPool::waitForDone with no time limit; in a
/// ThreadSanitizer build it then acquires the end each task started by startOnPool() declared, so
/// destroying what those tasks used afterwards is not taken for a race. Destructors that wait for
/// a pool before freeing what its tasks used call this instead of QThreadPool::waitForDone.
inline void waitForPool(QThreadPool& pool) {
  pool.waitForDone();
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(&pool);
#endif
}

/// Waits for `pool` (waitForPool) and destroys it. Qt's pool keeps its own bookkeeping (the lists
/// of idle and expired threads, the task queue), which its threads change under Qt's mutex after
/// a task has ended; destroying the pool frees those lists on this thread. ThreadSanitizer cannot
/// see that mutex, so in its builds the destruction runs with this thread's accesses ignored:
/// only Qt's own teardown runs there (no task is left, and the tasks' accesses were acquired
/// above), so nothing of ours goes unchecked.
inline void destroyPool(std::unique_ptr<QThreadPool>& pool) {
  if (!pool) return;
  waitForPool(*pool);
#if defined(__SANITIZE_THREAD__)
  __tsan_ignore_thread_begin();
  pool.reset();
  __tsan_ignore_thread_end();
#else
  pool.reset();
#endif
}

}  // namespace engine
