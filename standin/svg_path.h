#pragma once

#include <QPainterPath>
#include <optional>
#include <string>

namespace standin {

/// Parses SVG path data with the commands M, L, H, V, C, S, Q, T and Z (absolute and relative).
/// Returns nothing when the text holds anything else (arcs included) or is malformed.
std::optional<QPainterPath> parseSvgPath(const std::string& data);

}  // namespace standin
