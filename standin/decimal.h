#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace standin {

/// The decimal number that fills all of `text` ("42", "-7", "0.154", "1e3" for floating types),
/// or nothing when anything else is there (spaces, a "+", trailing characters) or the value does
/// not fit `Number`. The one reader of numbers in requests, options and fixtures.
template <class Number>
std::optional<Number> parseDecimal(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace standin
