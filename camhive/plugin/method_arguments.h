#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/channel/encodable_value.h"

namespace camhive {

/// The integer under `key` of a map argument; nothing when the arguments are no map, the key is
/// missing, or its value is not an integer that fits an int.
std::optional<int> intArgument(const engine::channel::EncodableValue& arguments,
                               const std::string& key);
/// The 64-bit integer under `key` of a map argument; nothing when absent or not an integer.
std::optional<std::int64_t> int64Argument(const engine::channel::EncodableValue& arguments,
                                          const std::string& key);

}  // namespace camhive
