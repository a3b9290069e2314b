/*
 * Carries typed method calls over a binary messenger, covering both ends of a named channel. On
 * the calling side, invokeMethod encodes the call and wraps the callback so that raw reply bytes
 * pass through toReply first. On the handling side, the installed lambda decodes the message and
 * gives the handler a ChannelResult, which encodes the answer. Codec failures in replies and
 * incoming calls become CODEC_ERROR answers, while arguments that cannot be encoded throw straight
 * to the caller.
 */
#include "engine/channel/method_channel.h"

#include "engine/channel/standard_codec.h"

namespace engine::channel {

namespace {

// The handler's side of one call: encodes the answer and hands it to the messenger, which makes
// sure it is sent once (and answers "NO_REPLY" if this result is dropped unanswered).
class ChannelResult : public MethodResult {
 public:
  explicit ChannelResult(std::function<void(Bytes)> reply) : reply_(std::move(reply)) {}

  void success(EncodableValue value) override {
    send([&] { return StandardMethodCodec::encodeSuccessEnvelope(value); });
  }
  void error(const std::string& code, const std::string& message, EncodableValue details) override {
    send([&] { return StandardMethodCodec::encodeErrorEnvelope(code, message, details); });
  }
  // Empty bytes are what decodeEnvelope reads as NotImplemented. A success carrying null is two
  // bytes long, so the two cannot be confused.
  void notImplemented() override { reply_(Bytes{}); }

 private:
  // An answer that cannot be encoded still reaches the caller, as an error.
  template <class Encode>
  void send(Encode encode) {
    // Encoding completes before reply_ is touched, so when it throws midway nothing has been sent
    // and the error envelope is the first answer.
    Bytes bytes;
    try {
      bytes = encode();
    } catch (const CodecError& e) {
      bytes = StandardMethodCodec::encodeErrorEnvelope("CODEC_ERROR", e.what(), {});
    }
    reply_(std::move(bytes));
  }

  std::function<void(Bytes)> reply_;
};

MethodReply toReply(const std::optional<Bytes>& bytes, const std::string& method,
                    const std::string& channel) {
  // A missing buffer means no handler; one that is present but empty goes on to decodeEnvelope and
  // becomes NotImplemented.
  if (!bytes) {
    MethodReply reply;
    reply.kind = MethodReply::Kind::MissingPlugin;
    reply.message = "No implementation found for method " + method + " on channel " + channel;
    return reply;
  }
  try {
    return StandardMethodCodec::decodeEnvelope(*bytes);
  } catch (const CodecError& e) {
    MethodReply reply;
    reply.kind = MethodReply::Kind::Error;
    reply.code = "CODEC_ERROR";
    reply.message = e.what();
    return reply;
  }
}

}  // namespace

MethodChannel::MethodChannel(Messenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method, EncodableValue arguments,
                                 ReplyCallback onReply) {
  Bytes message = StandardMethodCodec::encodeMethodCall({method, std::move(arguments)});
  // The callback holds its own copies of the method and channel names and never uses this object,
  // so the channel may be destroyed before the reply arrives.
  messenger_->send(
      name_, std::move(message),
      [method, channel = name_, onReply = std::move(onReply)](std::optional<Bytes> bytes) {
        if (onReply) onReply(toReply(bytes, method, channel));
      });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    // Passed on as empty on purpose: wrapped in the lambda below, it would count as a registered
    // handler and callers would no longer get MissingPlugin.
    messenger_->setHandler(name_, {});
    return;
  }
  messenger_->setHandler(name_, [handler = std::move(handler)](const Bytes& message,
                                                               std::function<void(Bytes)> reply) {
    MethodCall call;
    try {
      call = StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecError& e) {
      reply(StandardMethodCodec::encodeErrorEnvelope("CODEC_ERROR", e.what(), {}));
      return;
    }
    handler(call, std::make_unique<ChannelResult>(std::move(reply)));
  });
}

}  // namespace engine::channel
