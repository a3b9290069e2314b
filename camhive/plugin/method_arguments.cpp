/*
 * Looks up integers in a method call's arguments and reports a missing key or a value of another
 * type as an empty optional.
 */
#include "camhive/plugin/method_arguments.h"

#include <limits>

namespace camhive {

std::optional<int> intArgument(const engine::channel::EncodableValue& arguments,
                               const std::string& key) {
  const engine::channel::EncodableValue* value = arguments.find(key);
  if (!value) return std::nullopt;
  const std::int64_t* number = value->get<std::int64_t>();
  // The range is tested while the number is still 64 bits wide: with a 32-bit int, 2147483648
  // gives nothing rather than a wrapped value.
  if (!number || *number < std::numeric_limits<int>::min() ||
      *number > std::numeric_limits<int>::max())
    return std::nullopt;
  return int(*number);
}

std::optional<std::int64_t> int64Argument(const engine::channel::EncodableValue& arguments,
                                          const std::string& key) {
  const engine::channel::EncodableValue* value = arguments.find(key);
  // A missing key also ends as a null pointer here, so one test below covers both failures.
  const std::int64_t* number = value ? value->get<std::int64_t>() : nullptr;
  return number ? std::optional<std::int64_t>(*number) : std::nullopt;
}

}  // namespace camhive
