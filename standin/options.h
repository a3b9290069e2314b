#pragma once

#include <QStringList>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace standin {

/// Start-up settings of the stand-in service, from the command line and the environment.
struct Options {
  int port = 18642;
  // The application's own defaults, so it works against the stand-in out of the box.
  std::string appId = "2188371";
  std::string appSecret = "Qm7tVx2KpLw9RbZc4NeYh8Ud3FsGj6Ta";
  int loginConfirmAfterPolls = 3;  // 0: only an admin call confirms
  bool loginRefused = false;
  bool loginClosed = false;
  bool live = false;
  std::chrono::milliseconds livePeriod{5000};
  std::vector<std::string> faults;  // "endpoint:kind[:value]"
  std::string updateVersion = "0.9.0";
  bool updateForced = false;
  std::chrono::milliseconds hangCap{60000};
  bool quiet = false;
};

/// Result of reading the command line: options, or a message and whether it is an error.
struct ParsedOptions {
  std::optional<Options> options;
  std::string message;  // usage text (for --help) or what was wrong
  bool error = false;
};

/// The environment variable that may hold the accepted app secret.
inline constexpr const char* kSecretVariable = "STANDIN_APP_SECRET";

/// Reads `arguments` (the program name first). A different accepted secret comes from
/// `environmentSecret` (the value of STANDIN_APP_SECRET, nothing when unset or empty) or from the
/// file named by --app-secret-file, which wins; never from a command-line value, which every user
/// of the machine can read in the process list.
ParsedOptions parseOptions(const QStringList& arguments,
                           const std::optional<std::string>& environmentSecret = std::nullopt);

/// True for a version text such as "1.2.0": numbers joined by single dots.
bool isVersionText(const std::string& text);

}  // namespace standin
