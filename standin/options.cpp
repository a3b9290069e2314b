#include "options.h"

#include <charconv>

namespace standin {
namespace {

std::optional<long long> toInteger(const std::string& text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isVersion(const std::string& text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && text[i - 1] == '.') return false;
    if (c != '.' && (c < '0' || c > '9')) return false;
  }
  return true;
}

}  // namespace

std::string usage() {
  return R"(competition-standin: a stand-in competition service on 127.0.0.1

Options:
  --port N                   port to listen on (0 picks a free one; default 18642)
  --app-id TEXT              accepted app_id (default zv_app)
  --app-secret TEXT          accepted app_secret (default zv_secret_dev)
  --login-confirm-after N    confirm a login after N polls (0: only POST /admin/confirm-login;
                             default 3)
  --login-refused            confirmed accounts may not create competitions
  --login-closed             the login configuration answers allowLogin "0"
  --live                     change scores and fill the bracket over time
  --live-period-ms N         time between live steps (default 5000)
  --fault ENDPOINT:KIND[:V]  inject a fault; KIND is latency (V = ms), http500, hang, malformed,
                             wrongtypes, or code (V = the answer's code); ENDPOINT may be *
  --update-version X.Y.Z     version announced by the update configuration (default 0.9.0)
  --update-forced            announce the update as forced
  --hang-cap-ms N            longest hold of a hanging request (default 60000)
  --quiet                    no request log on stderr
  --help                     this text
)";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  Options options;
  auto fail = [](std::string message) { return ParsedOptions{std::nullopt, message, true}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto integer = [&](long long min, long long max) -> std::optional<long long> {
      const auto text = value();
      if (!text) return std::nullopt;
      const auto number = toInteger(*text);
      if (!number || *number < min || *number > max) return std::nullopt;
      return number;
    };
    if (arg == "--help" || arg == "-h") {
      return ParsedOptions{std::nullopt, usage(), false};
    } else if (arg == "--port") {
      const auto port = integer(0, 65535);
      if (!port) return fail("--port needs a number from 0 to 65535");
      options.port = static_cast<int>(*port);
    } else if (arg == "--app-id" || arg == "--app-secret") {
      const auto text = value();
      if (!text || text->empty()) return fail(arg + " needs a non-empty value");
      (arg == "--app-id" ? options.appId : options.appSecret) = *text;
    } else if (arg == "--login-confirm-after") {
      const auto polls = integer(0, 1000000);
      if (!polls) return fail("--login-confirm-after needs a number of polls (0 or more)");
      options.loginConfirmAfterPolls = static_cast<int>(*polls);
    } else if (arg == "--login-refused") {
      options.loginRefused = true;
    } else if (arg == "--login-closed") {
      options.loginClosed = true;
    } else if (arg == "--live") {
      options.live = true;
    } else if (arg == "--live-period-ms") {
      const auto ms = integer(50, 3600000);
      if (!ms) return fail("--live-period-ms needs a number from 50 to 3600000");
      options.livePeriod = std::chrono::milliseconds(*ms);
    } else if (arg == "--fault") {
      const auto text = value();
      if (!text) return fail("--fault needs ENDPOINT:KIND[:VALUE]");
      options.faults.push_back(*text);
    } else if (arg == "--update-version") {
      const auto text = value();
      if (!text || !isVersion(*text)) return fail("--update-version needs numbers joined by '.'");
      options.updateVersion = *text;
    } else if (arg == "--update-forced") {
      options.updateForced = true;
    } else if (arg == "--hang-cap-ms") {
      const auto ms = integer(1, 600000);
      if (!ms) return fail("--hang-cap-ms needs a number from 1 to 600000");
      options.hangCap = std::chrono::milliseconds(*ms);
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else {
      return fail("unknown option " + arg);
    }
  }
  return ParsedOptions{options, "", false};
}

}  // namespace standin
