#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/channel/encodable_value.h"

namespace engine::channel {

/// Reads wire-form values from a byte span. Every read is checked against the bytes that remain,
/// and every declared size is checked before anything is allocated from it; bad input throws
/// CodecError naming the offset.
class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t byte();
  EncodableValue value() { return read(0); }
  /// A value that must be a string.
  std::string string();
  bool atEnd() const { return pos_ == bytes_.size(); }
  /// Throws unless every byte has been consumed.
  void expectEnd() const;

 private:
  EncodableValue read(int depth);
  EncodableList list(int depth);
  EncodableMap map(int depth);
  std::uint32_t size();
  std::span<const std::uint8_t> take(std::size_t n);
  std::uint64_t fixed64();
  std::size_t remaining() const { return bytes_.size() - pos_; }
  [[noreturn]] void fail(const std::string& what) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace engine::channel
