#include "support/standin_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <string_view>

#ifndef ZV_STANDIN_PATH
#error "ZV_STANDIN_PATH must name the competition-standin executable"
#endif

namespace zv::integration {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = 15s;
constexpr int kReadyTries = 50;
constexpr auto kStopTimeout = 10s;

// Never negative, because poll() takes a negative timeout as "wait without limit"; a deadline
// already passed gives 0, a check without waiting.
int msUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(left > 0 ? left : 0);
}

// Waits for the child to end, watching its pidfd so no polling loop is needed.
bool waitForExit(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  // A pidfd turns readable when the process ends, which lets poll() wait with a time limit that
  // waitpid() does not offer. Where pidfd_open fails, the blocking waitpid() below does the
  // waiting and `timeout` plays no part.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const auto deadline = Clock::now() + timeout;
    int n;
    do {
      n = ::poll(&p, 1, msUntil(deadline));
    } while (n < 0 && errno == EINTR);
    ::close(pidfd);
    // The child is not reaped here, so the caller can kill it and wait again.
    if (n <= 0) return false;
  }
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  return done == pid;
}

}  // namespace

StandinProcess::StandinProcess(const std::vector<std::string>& extraArgs,
                               const std::vector<std::string>& environment) {
  std::vector<std::string> args{ZV_STANDIN_PATH, "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These are pointers into the strings of `args`, which must therefore be complete by now and
  // outlive execve.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    // The '=' in the prefix limits the match to this exact name. The filter runs before
    // `environment` is appended, so a test can still set the variable itself.
    if (std::string_view(*v).rfind("STANDIN_APP_SECRET=", 0) != 0) variables.emplace_back(*v);
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  int out[2];
  // O_CLOEXEC closes both pipe ends at exec; the copy that dup2 puts on the child's stdout does
  // not inherit the flag and stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return;
  }
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    error_ = "fork failed";
    ::close(out[0]);
    ::close(out[1]);
    return;
  }
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec. A crashed test must not leave it running.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that case.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], STDOUT_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  pid_ = pid;
  stdoutFd_ = out[0];
  if (!readPortLine(stdoutFd_) || !waitUntilAnswering()) {
    // Clears a port that was read but never answered, so started() is false; error_ already holds
    // the reason.
    port_ = 0;
    stop();
  }
}

StandinProcess::~StandinProcess() {
  stop();
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
}

bool StandinProcess::readPortLine(int fd) {
  static const std::string marker = "listening on 127.0.0.1:";
  const auto deadline = Clock::now() + kStartTimeout;
  std::string line;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, msUntil(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = "no port line from the stand-in in time";
      return false;
    }
    char c;
    const ssize_t got = ::read(fd, &c, 1);
    if (got <= 0) {
      error_ = "the stand-in ended before printing its port: " + line;
      return false;
    }
    if (c != '\n') {
      line += c;
      continue;
    }
    const size_t at = line.find(marker);
    if (at != std::string::npos) {
      // atoi stops at the first non-digit: "40123 (ready)" gives 40123. Text without a number
      // gives 0, and the search goes on with the next line.
      port_ = std::atoi(line.c_str() + at + marker.size());
      if (port_ > 0) return true;
    }
    line.clear();
  }
}

bool StandinProcess::waitUntilAnswering() {
  for (int attempt = 0; attempt < kReadyTries; ++attempt) {
    if (get("/admin/state", 1s).status == 200) return true;
    // Between tries, wait on the child's stdout: it also wakes at once if the child dies.
    pollfd p{stdoutFd_, POLLIN, 0};
    // poll() reports POLLHUP without being asked. It means that nobody holds the write end any
    // more, so further tries are pointless; plain output sets only POLLIN.
    if (::poll(&p, 1, 100) > 0 && (p.revents & POLLHUP)) break;
  }
  error_ = "the stand-in does not answer on port " + std::to_string(port_);
  return false;
}

QString StandinProcess::baseUrl() const {
  return origin() + "/api.php";
}

QString StandinProcess::origin() const {
  return QString("http://127.0.0.1:%1").arg(port_);
}

HttpReply StandinProcess::post(const std::string& target, const FormFields& fields,
                               std::chrono::milliseconds timeout) const {
  return loopbackRequest(port_, "POST", target, formBody(fields),
                         "application/x-www-form-urlencoded", timeout);
}

HttpReply StandinProcess::get(const std::string& target, std::chrono::milliseconds timeout) const {
  return loopbackRequest(port_, "GET", target, "", "", timeout);
}

HttpReply StandinProcess::callService(const std::string& endpoint, const FormFields& fields,
                                      const std::string& appId, const std::string& appSecret,
                                      const std::string& language,
                                      std::chrono::milliseconds timeout) const {
  const std::string target = "/api.php/" + endpoint + "?app_id=" + formEncode(appId) +
                             "&app_secret=" + formEncode(appSecret) +
                             "&language=" + formEncode(language);
  return post(target, fields, timeout);
}

bool StandinProcess::admin(const std::string& target, const FormFields& fields) {
  return started() && post(target, fields).status == 200;
}

bool StandinProcess::setFault(const std::string& endpoint, const std::string& kind,
                              const FaultArgs& args) {
  FormFields fields{{"endpoint", endpoint}, {"kind", kind}};
  // Only values that differ from the FaultArgs defaults are sent: withCount(2) adds just
  // "count=2". A count of 0 is sent too, since -1 is the value for "not given".
  if (args.ms > 0) fields.emplace_back("ms", std::to_string(args.ms));
  if (args.code != 0) fields.emplace_back("code", std::to_string(args.code));
  if (!args.msg.empty()) fields.emplace_back("msg", args.msg);
  if (args.count >= 0) fields.emplace_back("count", std::to_string(args.count));
  if (!args.field.empty()) fields.emplace_back("field", args.field);
  return admin("/admin/fault", fields);
}

bool StandinProcess::confirmLogin(int id) {
  FormFields fields;
  if (id >= 0) fields.emplace_back("id", std::to_string(id));
  return admin("/admin/confirm-login", fields);
}

bool StandinProcess::setLogin(int confirmAfterPolls, bool refused, bool closed) {
  return admin("/admin/login", {{"confirm_after", std::to_string(confirmAfterPolls)},
                                {"refused", refused ? "1" : "0"},
                                {"closed", closed ? "1" : "0"}});
}

bool StandinProcess::liveStep(int steps) {
  return admin("/admin/live/step", {{"count", std::to_string(steps)}});
}

bool StandinProcess::setUpdate(const std::string& version, bool forced) {
  return admin("/admin/update", {{"version", version}, {"forced", forced ? "1" : "0"}});
}

bool StandinProcess::reset() {
  return admin("/admin/reset", {});
}

int StandinProcess::requestCount(const std::string& endpoint) {
  if (!started()) return -1;
  const HttpReply reply = get("/admin/state");
  if (reply.status != 200) return -1;
  const auto state = nlohmann::json::parse(reply.body, nullptr, false);
  if (state.is_discarded() || !state.contains("requests")) return -1;
  const auto& requests = state["requests"];
  return requests.contains(endpoint) ? requests[endpoint].get<int>() : 0;
}

int StandinProcess::stop() {
  // A reaped pid may be reused by another process, so a second call must not signal it again.
  // Without a child the result is the initial -1.
  if (stopped_ || pid_ <= 0) return exitStatus_;
  stopped_ = true;
  int status = 0;
  ::kill(pid_, SIGTERM);
  if (waitForExit(pid_, kStopTimeout, status)) {
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    ::kill(pid_, SIGKILL);
    waitForExit(pid_, kStopTimeout, status);
    exitStatus_ = -1;
  }
  return exitStatus_;
}

}  // namespace zv::integration
