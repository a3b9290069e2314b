/*
 * Encodes values in two matching walks: callers use sizeOf to learn the length and reserve it,
 * then write appends tags, sizes and payloads. Both walks branch on the same types and must be
 * kept in step; if they drift apart, the reservation no longer fits the output. Both also apply
 * the depth and size limits, so a value that breaks them already fails while being sized, before
 * any output exists.
 */
#include "engine/channel/wire_writer.h"

#include <bit>
#include <cstring>

#include "engine/channel/standard_codec.h"
#include "engine/channel/wire_format.h"

namespace engine::channel {

namespace {

// Counts the seven-bit groups of n: 127 fits in one byte, while 300 shifts down to 2 and takes
// two. Zero still takes one.
std::size_t varintSize(std::size_t n) {
  if (n > wire::kMaxSize) throw CodecError("value too large to encode: " + std::to_string(n));
  std::size_t bytes = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++bytes;
  }
  return bytes;
}

void checkDepth(int depth) {
  if (depth >= wire::kMaxDepth)
    throw CodecError("value nested deeper than " + std::to_string(wire::kMaxDepth) + " levels");
}

}  // namespace

std::size_t WireWriter::sizeOf(const EncodableValue& value) {
  return sizeOf(value, 0);
}

std::size_t WireWriter::stringSizeOf(std::size_t length) {
  // Tag, length, then the characters: a length of 200 gives 1 + 2 + 200 = 203.
  return 1 + varintSize(length) + length;
}

std::size_t WireWriter::sizeOf(const EncodableValue& value, int depth) {
  if (value.isNull() || value.is<bool>()) return 1;
  if (value.is<std::int64_t>() || value.is<double>()) return 9;
  if (const auto* s = value.get<std::string>()) return stringSizeOf(s->size());
  if (const auto* b = value.get<Bytes>()) return 1 + varintSize(b->size()) + b->size();
  // Scalars, strings and byte arrays have returned by now, so only lists and maps count towards
  // the limit, as in the reader.
  checkDepth(depth);
  if (const auto* list = value.get<EncodableList>()) {
    std::size_t total = 1 + varintSize(list->size());
    for (const auto& item : *list) total += sizeOf(item, depth + 1);
    return total;
  }
  const auto& map = *value.get<EncodableMap>();
  std::size_t total = 1 + varintSize(map.size());
  // Keys carry no tag, so stringSizeOf would count one byte too many. A map of one single-letter
  // key to null takes 1 + 1 + 1 + 1 + 1 = 5 bytes.
  for (const auto& [key, item] : map)
    total += varintSize(key.size()) + key.size() + sizeOf(item, depth + 1);
  return total;
}

void WireWriter::string(const std::string& s) {
  byte(wire::kString);
  size(s.size());
  raw(s.data(), s.size());
}

void WireWriter::write(const EncodableValue& value, int depth) {
  if (value.isNull()) {
    byte(wire::kNull);
  } else if (const auto* b = value.get<bool>()) {
    byte(*b ? wire::kTrue : wire::kFalse);
  } else if (const auto* i = value.get<std::int64_t>()) {
    byte(wire::kInt64);
    fixed64(static_cast<std::uint64_t>(*i));
  } else if (const auto* d = value.get<double>()) {
    byte(wire::kFloat64);
    // Writes the bit pattern rather than a converted number, so negative zero keeps its sign.
    fixed64(std::bit_cast<std::uint64_t>(*d));
  } else if (const auto* s = value.get<std::string>()) {
    string(*s);
  } else if (const auto* bytes = value.get<Bytes>()) {
    byte(wire::kBytes);
    size(bytes->size());
    raw(bytes->data(), bytes->size());
  } else if (const auto* list = value.get<EncodableList>()) {
    checkDepth(depth);
    byte(wire::kList);
    size(list->size());
    for (const auto& item : *list) write(item, depth + 1);
  } else {
    checkDepth(depth);
    const auto& map = *value.get<EncodableMap>();
    byte(wire::kMap);
    size(map.size());
    // std::map iterates in ascending byte order, the order the reader demands.
    for (const auto& [key, item] : map) {
      size(key.size());
      raw(key.data(), key.size());
      write(item, depth + 1);
    }
  }
}

void WireWriter::size(std::size_t n) {
  varintSize(n);  // range check
  while (n >= 0x80) {
    // The cast keeps the low eight bits, and the top one marks that more follow: 300 is written as
    // AC, then 02.
    byte(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  byte(static_cast<std::uint8_t>(n));
}

void WireWriter::raw(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  out_.insert(out_.end(), p, p + n);
}

void WireWriter::fixed64(std::uint64_t bits) {
  // Swapping on big-endian hosts gives the same bytes everywhere: 1 is written as 01 followed by
  // seven zeros.
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  std::uint8_t le[8];
  std::memcpy(le, &bits, sizeof le);
  raw(le, sizeof le);
}

}  // namespace engine::channel
