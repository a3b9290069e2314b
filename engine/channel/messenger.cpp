#include "engine/channel/messenger.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/channel/standard_codec.h"
#include "engine/core/log.h"

namespace engine::channel {

namespace {

void logChannel(const std::string& channel, const std::string& text) {
  logText(QString::fromStdString("[channel " + channel + "] " + text));
}

// The way back to the UI thread. Reply functions and posted replies can outlive the messenger, so
// they hold this instead of the messenger; it is cut when the messenger goes away.
struct Link {
  std::mutex mutex;
  Scheduler* ui;  // guarded by mutex; null once the messenger is destroyed

  explicit Link(Scheduler& scheduler) : ui(&scheduler) {}

  // Any thread: runs `onReply(reply)` on the UI thread unless the messenger is gone by then.
  static void deliver(const std::shared_ptr<Link>& link, Messenger::BinaryReply onReply,
                      std::optional<Bytes> reply) {
    if (!onReply) return;
    std::lock_guard lock(link->mutex);
    if (!link->ui) return;
    link->ui->postFromAnyThread(
        [link, onReply = std::move(onReply), reply = std::move(reply)]() mutable {
          {
            std::lock_guard held(link->mutex);
            if (!link->ui) return;
          }
          onReply(std::move(reply));
        });
  }

  void cut() {
    std::lock_guard lock(mutex);
    ui = nullptr;
  }
};

// One call's promise to answer exactly once. If every copy of the handler's reply function is
// dropped unanswered, the caller gets a "NO_REPLY" error instead of waiting forever.
class ReplyState {
 public:
  ReplyState(std::shared_ptr<Link> link, std::string channel, Messenger::BinaryReply onReply)
      : link_(std::move(link)), channel_(std::move(channel)), onReply_(std::move(onReply)) {}
  ReplyState(const ReplyState&) = delete;
  ReplyState& operator=(const ReplyState&) = delete;

  ~ReplyState() {
    if (replied_.load()) return;
    logChannel(channel_, "handler dropped its reply");
    Link::deliver(link_, std::move(onReply_),
                  StandardMethodCodec::encodeErrorEnvelope(
                      "NO_REPLY", "The handler on channel " + channel_ + " did not reply", {}));
  }

  bool replied() const { return replied_.load(); }

  // Any thread.
  void reply(Bytes bytes) {
    if (replied_.exchange(true)) {
      logChannel(channel_, "second reply to one call ignored");
      return;
    }
    Link::deliver(link_, std::move(onReply_), std::move(bytes));
  }

 private:
  std::shared_ptr<Link> link_;
  std::string channel_;
  Messenger::BinaryReply onReply_;
  std::atomic<bool> replied_{false};
};

}  // namespace

struct Messenger::Impl {
  struct Job {
    std::string channel;
    Bytes message;
    BinaryReply onReply;
  };

  explicit Impl(Scheduler& ui) : link(std::make_shared<Link>(ui)) {}

  void run();
  void dispatch(Job& job);

  std::shared_ptr<Link> link;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;                                                  // guarded by mutex
  std::map<std::string, std::shared_ptr<const BinaryHandler>> handlers;  // guarded by mutex
  bool stopping = false;                                                 // guarded by mutex
  std::thread thread;
};

Messenger::Messenger(Scheduler& uiScheduler) : impl_(std::make_unique<Impl>(uiScheduler)) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

Messenger::~Messenger() {
  impl_->link->cut();
  std::deque<Impl::Job> unstarted;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    unstarted.swap(impl_->jobs);
  }
  impl_->wake.notify_all();
  impl_->thread.join();
  // `unstarted` goes here, on the UI thread, together with the reply callbacks it holds.
}

void Messenger::send(const std::string& channel, Bytes message, BinaryReply onReply) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->jobs.push_back({channel, std::move(message), std::move(onReply)});
  }
  impl_->wake.notify_one();
}

void Messenger::setHandler(const std::string& channel, BinaryHandler handler) {
  std::lock_guard lock(impl_->mutex);
  if (handler)
    impl_->handlers.insert_or_assign(channel,
                                     std::make_shared<const BinaryHandler>(std::move(handler)));
  else
    impl_->handlers.erase(channel);
}

// Platform thread.
void Messenger::Impl::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (stopping) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    dispatch(job);
  }
}

// Platform thread: one call, start to finish; a throwing handler is answered with an error.
void Messenger::Impl::dispatch(Job& job) {
  std::shared_ptr<const BinaryHandler> handler;
  {
    std::lock_guard lock(mutex);
    if (auto it = handlers.find(job.channel); it != handlers.end()) handler = it->second;
  }
  if (!handler) {
    Link::deliver(link, std::move(job.onReply), std::nullopt);
    return;
  }
  auto state = std::make_shared<ReplyState>(link, job.channel, std::move(job.onReply));
  std::string failure;
  try {
    (*handler)(job.message, [state](Bytes bytes) { state->reply(std::move(bytes)); });
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  logChannel(job.channel, "handler threw: " + failure);
  if (!state->replied())
    state->reply(StandardMethodCodec::encodeErrorEnvelope("error", failure, {}));
}

}  // namespace engine::channel
