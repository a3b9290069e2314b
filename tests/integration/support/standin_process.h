#pragma once

#include <sys/types.h>
#include <QString>
#include <chrono>
#include <string>
#include <vector>

#include "support/loopback_http.h"

namespace zv::integration {

/// The credentials the stand-in accepts unless told otherwise: the application's defaults.
inline const std::string kAppId = "2188371";
inline const std::string kAppSecret = "Qm7tVx2KpLw9RbZc4NeYh8Ud3FsGj6Ta";

/// Optional values of an injected fault (see `StandinProcess::setFault`).
struct FaultArgs {
  int ms = 0;         // "latency": added delay
  int code = 0;       // "code": the answer's "code" (the stand-in picks one when 0)
  std::string msg;    // "code": the answer's "msg"
  int count = -1;     // how many requests the fault applies to; -1 for all of them
  std::string field;  // "wrongtypes": only "score", "uids" or "contest"; empty for all

  // Setters for one-line use, e.g. FaultArgs().withCount(2) (GCC 12 warns about designated
  // initialisers that leave members out).
  FaultArgs& withMs(int value) { return ms = value, *this; }
  FaultArgs& withCode(int value, std::string message = "") {
    code = value;
    msg = std::move(message);
    return *this;
  }
  FaultArgs& withCount(int value) { return count = value, *this; }
  FaultArgs& withField(std::string value) { return field = std::move(value), *this; }
};

/// Runs the real stand-in competition service (ZV_STANDIN_PATH) on an ephemeral loopback port
/// for one test, drives its admin calls, and stops it when destroyed.
class StandinProcess {
 public:
  /// Starts the stand-in with `--port 0` plus `extraArgs` and waits until it answers. It gets this
  /// process's environment less STANDIN_APP_SECRET (so a developer's setting cannot change the
  /// tests), plus `environment` ("NAME=value" entries).
  explicit StandinProcess(const std::vector<std::string>& extraArgs = {},
                          const std::vector<std::string>& environment = {});
  /// Stops the process (SIGTERM, then SIGKILL if it does not end in time).
  ~StandinProcess();
  StandinProcess(const StandinProcess&) = delete;
  StandinProcess& operator=(const StandinProcess&) = delete;

  /// True when the process runs and answered the ready check.
  bool started() const { return port_ > 0; }
  /// Why the start failed, or "".
  const std::string& error() const { return error_; }
  /// The port the stand-in bound.
  int port() const { return port_; }
  /// The service base URL the application uses: "http://127.0.0.1:PORT/api.php".
  QString baseUrl() const;
  /// "http://127.0.0.1:PORT", the prefix of every image and download address.
  QString origin() const;

  /// Injects `kind` ("latency", "http500", "hang", "malformed", "wrongtypes", "code", or "none"
  /// to clear) for `endpoint` ("competitionUserAll", …, or "*" for every endpoint).
  bool setFault(const std::string& endpoint, const std::string& kind, const FaultArgs& args = {});
  /// Confirms a login attempt as the phone app would; -1 means the latest attempt.
  bool confirmLogin(int id = -1);
  /// Changes the login behaviour: polls before an automatic confirmation (0: only
  /// `confirmLogin`), a refused account, closed login.
  bool setLogin(int confirmAfterPolls, bool refused, bool closed);
  /// Advances the live mode by `steps` (switching it on first if it was off).
  bool liveStep(int steps = 1);
  /// Changes the announced update.
  bool setUpdate(const std::string& version, bool forced);
  /// Puts faults, logins, live mode and counters back to the start-up state.
  bool reset();
  /// How many service requests `endpoint` received since start or reset; -1 on error.
  int requestCount(const std::string& endpoint);

  /// POSTs `fields` form-encoded to `target` (a path such as "/admin/reset").
  HttpReply post(const std::string& target, const FormFields& fields = {},
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  /// GETs `target`.
  HttpReply get(const std::string& target,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  /// POSTs to the service endpoint `endpoint` with the given credentials and language.
  HttpReply callService(const std::string& endpoint, const FormFields& fields = {},
                        const std::string& appId = kAppId,
                        const std::string& appSecret = kAppSecret,
                        const std::string& language = "zh",
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  /// Sends SIGTERM and waits; returns the exit status, or -1 when it had to be killed or was
  /// not running. Later calls return the first result.
  int stop();

 private:
  bool readPortLine(int fd);
  bool waitUntilAnswering();
  bool admin(const std::string& target, const FormFields& fields);

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int port_ = 0;
  int exitStatus_ = -1;
  bool stopped_ = false;
  std::string error_;
};

}  // namespace zv::integration
