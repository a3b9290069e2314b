/*
 * Adapts the engine's QString log function to the plug-in's std::string sink.
 */
#include "camhive/plugin/plugin_log.h"

#include <QString>

#include "engine/core/log.h"

namespace camhive {

LogSink stdoutLog() {
  return [](const std::string& line) { engine::logText(QString::fromStdString(line)); };
}

}  // namespace camhive
