/*
 * Runs queued tasks on a virtual clock that moves when advance is called. Tasks wait in a map
 * ordered by due time, then sequence number, while work from other threads lands in a
 * mutex-guarded inbox. advance moves the inbox into the queue, then steps the clock from one due
 * task to the next.
 */
#include "engine/testing/manual_scheduler.h"

#include <algorithm>

namespace engine {

ManualScheduler::~ManualScheduler() {
  // Handles may outlive the scheduler; they must not reach back into it.
  for (auto& [key, entry] : queue_) entry.handle.state()->onCancel = nullptr;
}

Handle ManualScheduler::schedule(Millis delay, Millis period, Task fn) {
  Handle handle(std::make_shared<CancelState>());
  Key key{now_ + std::max(delay, Millis(0)), seq_++};
  queue_.emplace(key, Entry{period, std::move(fn), handle});
  // Cancelling drops the entry at once, so pendingCount reflects only live tasks.
  handle.state()->onCancel = [this, key] { queue_.erase(key); };
  return handle;
}

void ManualScheduler::postFromAnyThread(Task fn) {
  {
    std::lock_guard lock(inboxMutex_);
    inbox_.push_back(std::move(fn));
  }
  inboxCv_.notify_all();
}

std::size_t ManualScheduler::pendingCount() const {
  std::lock_guard lock(inboxMutex_);
  return queue_.size() + inbox_.size();
}

void ManualScheduler::drainInbox() {
  std::deque<Task> tasks;
  {
    std::lock_guard lock(inboxMutex_);
    tasks.swap(inbox_);
  }
  for (auto& t : tasks) post(std::move(t));
}

// A task first due at 100 with a period of 100 runs at 100 and 200 under advance(250) from 0; its
// next run waits at 300 and the clock stops at 250.
void ManualScheduler::advance(Millis d) {
  const Millis target = now_ + std::max(d, Millis(0));
  drainInbox();
  while (!queue_.empty() && queue_.begin()->first.first <= target) {
    auto node = queue_.extract(queue_.begin());
    Entry& entry = node.mapped();
    now_ = node.key().first;
    entry.handle.state()->onCancel = nullptr;
    // Requeued before it runs, so a task that cancels its own handle erases the next run.
    if (entry.period > Millis(0)) {
      Key next{now_ + entry.period, seq_++};
      auto it = queue_.emplace(next, Entry{entry.period, entry.fn, entry.handle}).first;
      entry.handle.state()->onCancel = [this, k = it->first] { queue_.erase(k); };
    }
    entry.fn();
    drainInbox();
  }
  now_ = target;
}

bool ManualScheduler::waitForPosted(std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(inboxMutex_);
    if (!inboxCv_.wait_for(lock, limit, [this] { return !inbox_.empty(); })) return false;
  }
  // The lock must be released by now, because drainInbox takes the same non-recursive mutex.
  runPending();
  return true;
}

}  // namespace engine
