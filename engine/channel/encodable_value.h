#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine::channel {

struct EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<std::string, EncodableValue>;
using Bytes = std::vector<std::uint8_t>;

/// A value that travels over a method channel: null, bool, int, double, string, bytes, list, or a
/// map with string keys.
struct EncodableValue : std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes,
                                     EncodableList, EncodableMap> {
  using variant::variant;
  EncodableValue() = default;
  EncodableValue(int v) : variant(std::int64_t(v)) {}
  EncodableValue(const char* s) : variant(std::string(s)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(this);
  }
  template <class T>
  T* get() {
    return std::get_if<T>(this);
  }
  /// The entry `key` of a map value, or nullptr when this is no map or has no such key.
  const EncodableValue* find(const std::string& key) const;
  /// A short readable form for log lines and test output (byte arrays show only their size).
  std::string toString() const;
};

}  // namespace engine::channel
