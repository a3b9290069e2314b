#pragma once

#include <QString>
#include <memory>
#include <string_view>

namespace engine {

class LogFile;

/// Writes one diagnostic line: `label` + "=======" + `value`.
void logLine(std::string_view label, const QString& value);
/// Writes one plain diagnostic line.
///
/// Every line goes to standard output and, once setLogFile gave one, to the log file. Before it
/// is written, each text given to hideInLog becomes "<hidden>" and the query of every web
/// address is dropped (queries carry credentials: the service's secret, signed download links).
void logText(const QString& text);
/// Writes a line that comes many times a second (per camera frame, per clock tick): to standard
/// output like logText, but not to the log file, which would grow by tens of megabytes an hour.
void logFrequent(const QString& text);

/// Also writes every line to `file` from now on; nullptr stops that.
void setLogFile(std::shared_ptr<LogFile> file);
/// Turns the copy on standard output on or off (on by default; fuzzers turn it off).
void setLogToConsole(bool on);
/// Never writes `secret` (nor its percent-encoded form) in a log line. Empty texts are ignored.
void hideInLog(const QString& secret);
/// `text` as logText would write it.
QString redactedForLog(const QString& text);

}  // namespace engine
