#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::channel::wire {

// Every value starts with one of these tags. Fixed-width numbers are little-endian; sizes and
// counts are unsigned LEB128 varints of at most 32 bits in their shortest form, so each value has
// exactly one encoding and encode(decode(bytes)) reproduces the input.
enum Tag : std::uint8_t {
  kNull = 0x00,
  kTrue = 0x01,
  kFalse = 0x02,
  kInt64 = 0x03,
  kFloat64 = 0x04,
  kString = 0x05,  // size, UTF-8 bytes
  kBytes = 0x06,   // size, raw bytes
  kList = 0x07,    // count, values
  kMap = 0x08,     // count, (key size, key bytes, value) with keys strictly ascending
};

// Method replies start with one of these; an empty reply means "not implemented".
enum Envelope : std::uint8_t {
  kSuccessEnvelope = 0x00,  // value
  kErrorEnvelope = 0x01,    // code string, message string, details value
};

/// Lists and maps nest at most this deep, so hostile input cannot exhaust the stack.
inline constexpr int kMaxDepth = 64;
/// Largest size or count a varint may carry.
inline constexpr std::uint64_t kMaxSize = 0xFFFFFFFFu;
/// Longest varint for kMaxSize.
inline constexpr std::size_t kMaxVarintBytes = 5;

}  // namespace engine::channel::wire
