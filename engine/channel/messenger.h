#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/channel/encodable_value.h"
#include "engine/core/scheduler.h"

namespace engine::channel {

/// Carries binary messages between the UI thread and plug-ins. Plug-in handlers run one at a time
/// on the messenger's own platform thread; every reply is posted back to the UI thread through the
/// scheduler, so a slow plug-in never blocks the UI.
class Messenger {
 public:
  /// `reply` is empty (nullopt) when no handler is registered for the channel.
  using BinaryReply = std::function<void(std::optional<Bytes> reply)>;
  /// Runs on the platform thread; must call `reply` exactly once (from any thread). Later calls are
  /// ignored; a handler that throws is answered with an "error" envelope, and one that drops every
  /// copy of `reply` unanswered with a "NO_REPLY" envelope.
  using BinaryHandler = std::function<void(const Bytes& message, std::function<void(Bytes)> reply)>;

  /// Starts the platform thread; `uiScheduler` must outlive the messenger.
  explicit Messenger(Scheduler& uiScheduler);
  /// UI thread: discards calls that have not started, waits for the running one and joins the
  /// platform thread. Replies that arrive afterwards are dropped.
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  /// Sends `message` on `channel`; `onReply` runs later on the UI thread. Calls are handled in the
  /// order they were sent.
  void send(const std::string& channel, Bytes message, BinaryReply onReply);
  /// Installs (or, with an empty handler, removes) the handler of `channel`. Thread-safe.
  void setHandler(const std::string& channel, BinaryHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::channel
