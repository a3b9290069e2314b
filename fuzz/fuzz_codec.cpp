// Feeds arbitrary bytes to every decoder of the channel codec. Besides the sanitizers' checks it
// asserts that whatever a decoder accepts re-encodes to exactly the same bytes: the format has a
// single encoding per value, so any difference means the decoder misread its input.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/channel/standard_codec.h"

using namespace engine::channel;

namespace {

void expectSame(const Bytes& reencoded, std::span<const std::uint8_t> input, const char* what) {
  if (reencoded.size() == input.size() && std::equal(input.begin(), input.end(), reencoded.begin()))
    return;
  std::fprintf(stderr, "%s: %zu input bytes re-encode to %zu different bytes\n", what, input.size(),
               reencoded.size());
  std::abort();
}

Bytes reencode(const MethodReply& reply) {
  switch (reply.kind) {
    case MethodReply::Kind::Success:
      return StandardMethodCodec::encodeSuccessEnvelope(reply.value);
    case MethodReply::Kind::Error:
      return StandardMethodCodec::encodeErrorEnvelope(reply.code, reply.message, reply.details);
    default:
      return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  try {
    expectSame(StandardMessageCodec::encode(StandardMessageCodec::decode(input)), input, "value");
  } catch (const CodecError&) {
  }
  try {
    expectSame(StandardMethodCodec::encodeMethodCall(StandardMethodCodec::decodeMethodCall(input)),
               input, "method call");
  } catch (const CodecError&) {
  }
  try {
    expectSame(reencode(StandardMethodCodec::decodeEnvelope(input)), input, "envelope");
  } catch (const CodecError&) {
  }
  return 0;
}
