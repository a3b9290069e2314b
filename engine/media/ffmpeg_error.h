#pragma once

#include <string>

namespace engine {

/// The FFmpeg libraries' text for an error code, e.g. "No such file or directory".
std::string ffmpegErrorText(int code);

/// Keeps the FFmpeg libraries' own console output to errors (they print a line per encoder
/// statistic otherwise). Process-wide; set once.
void quietenFfmpegLog();

}  // namespace engine
