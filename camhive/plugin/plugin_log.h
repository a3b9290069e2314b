#pragma once

#include <functional>
#include <string>

namespace camhive {

/// Receives the plug-in's diagnostic lines (each begins with ✅, ❌ or ⚠️). Called from any
/// thread.
using LogSink = std::function<void(const std::string& line)>;

/// The production sink: one line on standard output.
LogSink stdoutLog();

}  // namespace camhive
