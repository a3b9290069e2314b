#pragma once

#include <string>

#include "engine/channel/messenger.h"
#include "engine/channel/method_types.h"

namespace engine::channel {

/// A named channel carrying method calls through StandardMethodCodec.
class MethodChannel {
 public:
  MethodChannel(Messenger& messenger, std::string name);

  const std::string& name() const { return name_; }
  /// UI thread: calls `method`; `onReply` runs later on the UI thread with Success, Error,
  /// NotImplemented, or MissingPlugin when nothing handles this channel. A reply that cannot be
  /// decoded arrives as an Error with code "CODEC_ERROR". Throws CodecError when `arguments`
  /// cannot be encoded (nested deeper than 64 levels).
  void invokeMethod(const std::string& method, EncodableValue arguments, ReplyCallback onReply);
  /// Plug-in side: `handler` runs on the platform thread for every call (an empty one removes it).
  /// A call that cannot be decoded is answered with a "CODEC_ERROR" error without reaching it.
  void setMethodCallHandler(MethodCallHandler handler);

 private:
  Messenger* messenger_;
  std::string name_;
};

}  // namespace engine::channel
