/*
 * Decodes wire bytes by recursive descent, with pos_ as the only state that moves. Reads go
 * through byte() or take(), which check the remaining length before advancing. read() picks a
 * branch by tag, and list() and map() call it again with a greater depth. Each violation ends in
 * fail(), which throws, so a caller never gets a partial value.
 */
#include "engine/channel/wire_reader.h"

#include <bit>
#include <cstring>

#include "engine/channel/standard_codec.h"
#include "engine/channel/wire_format.h"

namespace engine::channel {

namespace {

std::string text(std::span<const std::uint8_t> chars) {
  return std::string(reinterpret_cast<const char*>(chars.data()), chars.size());
}

}  // namespace

void WireReader::fail(const std::string& what) const {
  throw CodecError(what + " at byte " + std::to_string(pos_));
}

std::uint8_t WireReader::byte() {
  if (remaining() == 0) fail("truncated input");
  return bytes_[pos_++];
}

void WireReader::expectEnd() const {
  if (!atEnd()) fail(std::to_string(remaining()) + " trailing bytes");
}

std::span<const std::uint8_t> WireReader::take(std::size_t n) {
  // Compares n with what remains instead of adding it to pos_, so a huge n cannot overflow the sum
  // and slip through.
  if (n > remaining()) fail("size " + std::to_string(n) + " runs past the end");
  auto out = bytes_.subspan(pos_, n);
  pos_ += n;
  return out;
}

std::uint32_t WireReader::size() {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < wire::kMaxVarintBytes; ++i) {
    const std::uint8_t b = byte();
    // Each byte adds seven bits, lowest group first: AC 02 gives 44 + (2 << 7) = 300.
    n |= std::uint64_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      // A zero final group after the first byte means a longer-than-needed form.
      if (i > 0 && b == 0) fail("overlong size");
      // Five groups can hold 35 bits, so a five-byte size may still exceed 32; the 64-bit n keeps
      // the excess visible here.
      if (n > wire::kMaxSize) fail("size out of range");
      return static_cast<std::uint32_t>(n);
    }
  }
  fail("size out of range");
}

std::uint64_t WireReader::fixed64() {
  std::uint64_t bits;
  // Copied with memcpy because the eight bytes may start at any offset, aligned or not.
  std::memcpy(&bits, take(8).data(), 8);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  return bits;
}

std::string WireReader::string() {
  if (byte() != wire::kString) {
    // Steps back so that the error names the offset of the tag, not of the byte after it.
    --pos_;
    fail("expected a string");
  }
  return text(take(size()));
}

EncodableValue WireReader::read(int depth) {
  switch (byte()) {
    case wire::kNull:
      return {};
    case wire::kTrue:
      return true;
    case wire::kFalse:
      return false;
    case wire::kInt64:
      return static_cast<std::int64_t>(fixed64());
    case wire::kFloat64:
      return std::bit_cast<double>(fixed64());
    case wire::kString:
      return text(take(size()));
    case wire::kBytes: {
      const auto data = take(size());
      return Bytes(data.data(), data.data() + data.size());  // one memcpy
    }
    case wire::kList:
      return list(depth);
    case wire::kMap:
      return map(depth);
    default:
      --pos_;
      fail("unknown type tag " + std::to_string(bytes_[pos_]));
  }
}

EncodableList WireReader::list(int depth) {
  // The outermost container has depth 0, so 64 nested containers pass and the 65th fails. Scalars
  // are not limited.
  if (depth >= wire::kMaxDepth) fail("nesting too deep");
  const std::uint32_t count = size();
  // Every element takes at least one byte.
  if (count > remaining()) fail("list count " + std::to_string(count) + " runs past the end");
  EncodableList list;
  list.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) list.push_back(read(depth + 1));
  return list;
}

EncodableMap WireReader::map(int depth) {
  if (depth >= wire::kMaxDepth) fail("nesting too deep");
  const std::uint32_t count = size();
  // Every entry takes at least two bytes: a key size and a value tag.
  if (count > remaining() / 2) fail("map count " + std::to_string(count) + " runs past the end");
  EncodableMap map;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key = text(take(size()));
    // The last key in the map is the one read before, so this single comparison rules out both
    // disorder and duplicates.
    if (!map.empty() && !(map.rbegin()->first < key)) fail("map keys out of order or repeated");
    // Keys arrive in ascending order, so the end hint is right each time and spares a search of
    // the tree.
    map.emplace_hint(map.end(), std::move(key), read(depth + 1));
  }
  return map;
}

}  // namespace engine::channel
