#pragma once

#include <QString>
#include <string_view>

namespace engine {

/// Writes one diagnostic line to standard output: `label` + "=======" + `value`.
void logLine(std::string_view label, const QString& value);
/// Writes one plain diagnostic line to standard output.
void logText(const QString& text);

}  // namespace engine
