#pragma once

#include <QString>
#include <optional>

/// A decimal integer with an optional sign, surrounding spaces allowed, that fits an int; nullopt
/// for anything else. Typed competition codes and scanned card numbers both go through it.
std::optional<int> parseDecimalInt(const QString& text);
