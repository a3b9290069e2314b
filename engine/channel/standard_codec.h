#pragma once

#include <span>
#include <stdexcept>

#include "engine/channel/method_types.h"

namespace engine::channel {

/// Thrown when bytes are truncated or malformed; decoding never reads out of bounds.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Binary encoding of EncodableValue (our own tagged, length-prefixed format).
class StandardMessageCodec {
 public:
  static Bytes encode(const EncodableValue& value);
  /// Decodes exactly one value that spans the whole input; throws CodecError otherwise.
  static EncodableValue decode(std::span<const std::uint8_t> bytes);
};

/// Method calls and their replies on top of StandardMessageCodec. An empty reply means
/// "not implemented".
class StandardMethodCodec {
 public:
  static Bytes encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes);
  static Bytes encodeSuccessEnvelope(const EncodableValue& value);
  static Bytes encodeErrorEnvelope(const std::string& code, const std::string& message,
                                   const EncodableValue& details);
  /// Success, Error, or NotImplemented for an empty envelope; throws CodecError on bad bytes.
  static MethodReply decodeEnvelope(std::span<const std::uint8_t> bytes);
};

}  // namespace engine::channel
