#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace standin {

/// Start-up settings of the stand-in service, from the command line.
struct Options {
  int port = 18642;
  std::string appId = "zv_app";
  std::string appSecret = "zv_secret_dev";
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

/// Reads `args` (without the program name).
ParsedOptions parseOptions(const std::vector<std::string>& args);

/// The usage text.
std::string usage();

}  // namespace standin
