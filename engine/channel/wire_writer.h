#pragma once

#include <cstdint>
#include <string>

#include "engine/channel/encodable_value.h"

namespace engine::channel {

/// Appends the wire form of values to one buffer sized up front, so large byte arrays are copied
/// exactly once. Throws CodecError for values the reader would refuse (too deep, too large).
class WireWriter {
 public:
  explicit WireWriter(std::size_t capacity) { out_.reserve(capacity); }

  /// The number of bytes `value` takes on the wire.
  static std::size_t sizeOf(const EncodableValue& value);
  /// The number of bytes a string value of `length` bytes takes on the wire.
  static std::size_t stringSizeOf(std::size_t length);

  void byte(std::uint8_t b) { out_.push_back(b); }
  void value(const EncodableValue& value) { write(value, 0); }
  void string(const std::string& s);
  Bytes take() && { return std::move(out_); }

 private:
  static std::size_t sizeOf(const EncodableValue& value, int depth);
  void write(const EncodableValue& value, int depth);
  void size(std::size_t n);
  void raw(const void* data, std::size_t n);
  void fixed64(std::uint64_t bits);

  Bytes out_;
};

}  // namespace engine::channel
