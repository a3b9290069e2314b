/*
 * Frames values, method calls and replies as bytes, leaving the layout of single values to
 * WireWriter and WireReader. Encoders compute the full size first, then append fields in the order
 * the matching decoder reads them, so both sides must change together. After the last field,
 * decoders call expectEnd, which rejects leftover bytes.
 */
#include "engine/channel/standard_codec.h"

#include "engine/channel/wire_format.h"
#include "engine/channel/wire_reader.h"
#include "engine/channel/wire_writer.h"

namespace engine::channel {

Bytes StandardMessageCodec::encode(const EncodableValue& value) {
  WireWriter writer(WireWriter::sizeOf(value));
  writer.value(value);
  // take() works only on an rvalue: it moves the buffer out without copying, and the writer must
  // not be used afterwards.
  return std::move(writer).take();
}

EncodableValue StandardMessageCodec::decode(std::span<const std::uint8_t> bytes) {
  WireReader reader(bytes);
  EncodableValue value = reader.value();
  reader.expectEnd();
  return value;
}

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  // A four-letter method name with null arguments needs 1 + 1 + 4 bytes for the string and 1 for
  // the null, 7 in all.
  WireWriter writer(WireWriter::stringSizeOf(call.method.size()) +
                    WireWriter::sizeOf(call.arguments));
  writer.string(call.method);
  writer.value(call.arguments);
  return std::move(writer).take();
}

MethodCall StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes) {
  WireReader reader(bytes);
  MethodCall call;
  call.method = reader.string();
  call.arguments = reader.value();
  reader.expectEnd();
  return call;
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
  WireWriter writer(1 + WireWriter::sizeOf(value));
  writer.byte(wire::kSuccessEnvelope);
  writer.value(value);
  return std::move(writer).take();
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::string& message,
                                               const EncodableValue& details) {
  WireWriter writer(1 + WireWriter::stringSizeOf(code.size()) +
                    WireWriter::stringSizeOf(message.size()) + WireWriter::sizeOf(details));
  writer.byte(wire::kErrorEnvelope);
  writer.string(code);
  writer.string(message);
  writer.value(details);
  return std::move(writer).take();
}

MethodReply StandardMethodCodec::decodeEnvelope(std::span<const std::uint8_t> bytes) {
  MethodReply reply;
  // Must come before the kind is read: an empty reply is a valid answer, but byte() would throw on
  // it.
  if (bytes.empty()) {
    reply.kind = MethodReply::Kind::NotImplemented;
    return reply;
  }
  WireReader reader(bytes);
  const std::uint8_t kind = reader.byte();
  if (kind == wire::kSuccessEnvelope) {
    reply.kind = MethodReply::Kind::Success;
    reply.value = reader.value();
  } else if (kind == wire::kErrorEnvelope) {
    reply.kind = MethodReply::Kind::Error;
    reply.code = reader.string();
    reply.message = reader.string();
    reply.details = reader.value();
  } else {
    // Other kinds are refused rather than guessed at, since the layout of what follows would be
    // unknown.
    throw CodecError("unknown reply envelope " + std::to_string(kind));
  }
  reader.expectEnd();
  return reply;
}

}  // namespace engine::channel
