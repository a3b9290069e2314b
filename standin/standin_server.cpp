#include "standin_server.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "decimal.h"
#include "update_archive.h"

namespace standin {
namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json; charset=utf-8";
// Padding of an oversize answer: past the client's limit for a service answer.
constexpr size_t kOversizeBytes = size_t(12) << 20;
// A delayed, hanging or trickled answer occupies its worker thread for the whole wait.
constexpr size_t kWorkerThreads = 48;  // held requests must not starve the others

// Returns -1 for a character that is not a hex digit, which formDecode uses to recognise a broken
// escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string formDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void sendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), kJson);
}

void adminError(httplib::Response& res, int status, const std::string& message) {
  sendJson(res, status, {{"ok", false}, {"error", message}});
}

bool isLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

// An optional integer admin parameter; false when present but not an integer in range.
bool intParam(const httplib::Request& req, const char* name, long long min, long long max,
              std::optional<long long>& out) {
  // An absent parameter counts as valid and leaves `out` empty, so each caller decides on a
  // default or an error of its own.
  if (!req.has_param(name)) return true;
  out = parseDecimal<long long>(req.get_param_value(name));
  // On false, `out` may still hold the number that was out of range, so callers must not use it
  // then.
  return out && *out >= min && *out <= max;
}

bool flagParam(const httplib::Request& req, const char* name, std::optional<bool>& out) {
  if (!req.has_param(name)) return true;
  const std::string v = req.get_param_value(name);
  if (v != "0" && v != "1") return false;
  out = v == "1";
  return true;
}

}  // namespace

Params parseFormText(const std::string& text) {
  Params params;
  size_t start = 0;
  // The last pair sets `start` to one past the size, which ends the loop; an empty text makes a
  // single pass and adds nothing.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    // Skips the gaps in texts such as "a=1&&b=2".
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      // Splitting comes before decoding, so an escaped '&' or '=' remains part of the value. Just
      // the first '=' divides: "a=b=c" gives "b=c" for a, and a bare "a" gets an empty value.
      params.emplace(formDecode(pair.substr(0, eq)),
                     eq == std::string::npos ? "" : formDecode(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return params;
}

StandinServer::StandinServer(Options options) : options_(std::move(options)) {}

StandinServer::~StandinServer() {
  // Stopping first wakes the clock from its wait; without that the join could last a whole live
  // period. The join has to finish before the members go, since the clock thread uses service_.
  stop();
  // There is no thread to join when start was not called or threw before its end.
  if (liveClock_.joinable()) liveClock_.join();
}

int StandinServer::start() {
  // The HTTP library takes ownership of the pool returned here.
  http_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  http_.set_tcp_nodelay(true);
  // Both branches give the port that was really bound, or a value below 1 on failure. With port 0
  // the system chooses, so later code must use `port` and not options_.port.
  const int port = options_.port == 0
                       ? http_.bind_to_any_port("127.0.0.1")
                       : (http_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  if (port <= 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options_.port));
  }
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  // Fixture image addresses can only be written once the bound port is known.
  service_ = std::make_unique<CompetitionService>(
      options_, FixtureStore::load(":/fixtures", origin + "/images"), origin);
  // Built after the service because it takes the fixtures from it. The callback asks the service
  // for the QR text when it is called, not now.
  images_ = std::make_unique<ImageCatalog>(service_->fixtures(),
                                           [this](int id) { return service_->loginQrText(id); });
  routeService();
  routeFiles();
  routeAdmin();
  if (!options_.quiet) {
    http_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      // The path only: the query carries the app secret, which never goes to a log.
      std::string line = req.method + " " + req.path + " -> " + std::to_string(res.status);
      // At most the first 160 bytes of the body are logged, which keeps the lines short.
      if (!req.body.empty()) line += "  " + req.body.substr(0, 160);
      line += '\n';
      // One write per line, so lines of concurrent requests do not interleave.
      std::fwrite(line.data(), 1, line.size(), stderr);
    });
  }
  // Comes last because the thread uses service_ at once. It runs even when live mode is off at the
  // start, so the mode can be switched on later through /admin/live.
  liveClock_ = std::thread([this] { runLiveClock(); });
  return port;
}

bool StandinServer::serve() {
  // Blocks the calling thread and needs the port that start has bound.
  return http_.listen_after_bind();
}

void StandinServer::stop() {
  // The signal goes first so that requests waiting on it return and free their workers; the HTTP
  // server waits for its workers when it shuts down.
  stopSignal_.stop();
  http_.stop();
}

// The first tick comes after one full period. A stop during the wait makes waitFor return false
// and ends the loop without another tick.
void StandinServer::runLiveClock() {
  while (stopSignal_.waitFor(options_.livePeriod)) service_->clockTick();
}

void StandinServer::routeService() {
  http_.Post(
      R"(/api\.php/([A-Za-z]+))",
      [this](const httplib::Request& req, httplib::Response& res) { handleService(req, res); });
  // Answers a GET on a service address with an explanation, whether or not the endpoint name is
  // known.
  http_.Get(R"(/api\.php/([A-Za-z]+))", [](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 405, {{"code", 405}, {"msg", "Use POST"}, {"data", nullptr}});
  });
}

void StandinServer::handleService(const httplib::Request& req, httplib::Response& res) {
  const std::string endpoint = req.matches[1];
  // Unknown names are turned away before admit, so they do not reach the fault handling.
  if (!CompetitionService::isEndpoint(endpoint)) {
    sendJson(res, 404, {{"code", 404}, {"msg", "Unknown endpoint"}, {"data", nullptr}});
    return;
  }
  // The query is cut from the raw target and kept apart from the body's fields, so the service can
  // tell which of the two a parameter came from.
  const size_t queryAt = req.target.find('?');
  const Params query =
      parseFormText(queryAt == std::string::npos ? "" : req.target.substr(queryAt + 1));
  // A body without a content type is read as a form too; any other type carries no fields.
  const std::string type = req.get_header_value("Content-Type");
  const bool formBody = type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0;
  const Params form = parseFormText(formBody ? req.body : "");

  // Called once for each request with a known endpoint. The result is a copy held for the rest of
  // the call, and an empty one means a normal answer.
  const std::optional<Fault> fault = service_->admit(endpoint);
  const FaultKind kind = fault ? fault->kind : FaultKind::None;
  switch (kind) {
    case FaultKind::Latency:
      // After the wait the request is answered as usual. If the server stops meanwhile, the
      // handler gives up without preparing an answer.
      if (!stopSignal_.waitFor(fault->latency)) return;
      break;
    case FaultKind::Hang:
      // Holds the request until the client gives up; the cap lets the process still stop.
      stopSignal_.waitFor(options_.hangCap);
      res.status = 504;
      res.set_content("held too long", "text/plain");
      return;
    case FaultKind::Http500:
      res.status = 500;
      res.set_content("Internal Server Error", "text/plain");
      return;
    case FaultKind::Code: {
      const std::string msg = fault->msg.empty() ? "Service busy, try again later" : fault->msg;
      // The error is in the body alone: HTTP status 200 with the code in the JSON, so a client has
      // to look at "code" to notice it.
      sendJson(res, 200, {{"code", fault->code}, {"msg", msg}, {"data", nullptr}});
      return;
    }
    case FaultKind::Malformed: {
      // Cut short, so the body is not JSON at all.
      const std::string body = service_->answer(endpoint, query, form).dump();
      res.set_content(body.substr(0, body.size() / 2), kJson);
      return;
    }
    // These kinds need the complete answer first, since they distort how it is delivered and not
    // what it says.
    case FaultKind::Oversize:
    case FaultKind::Trickle:
    case FaultKind::Truncated:
    case FaultKind::RedirectLoop:
      sendHostile(*fault, service_->answer(endpoint, query, form).dump(), req, res);
      return;
    default:
      break;
  }
  // Wrong types are produced inside the service, which knows the fields. A field name is passed on
  // for this kind alone.
  const bool spoil = kind == FaultKind::WrongTypes;
  sendJson(res, 200, service_->answer(endpoint, query, form, spoil, spoil ? fault->field : ""));
}

void StandinServer::sendHostile(const Fault& fault, std::string body, const httplib::Request& req,
                                httplib::Response& res) {
  switch (fault.kind) {
    case FaultKind::Oversize:
      // Still valid JSON: only its size is wrong.
      body.append(kOversizeBytes, ' ');
      res.set_content(body, kJson);
      return;
    case FaultKind::Trickle: {
      // A latency of 0 means none was given, and the period becomes 200 ms. At that pace an answer
      // of 500 bytes takes 100 seconds.
      const auto every = fault.latency.count() > 0 ? fault.latency : std::chrono::milliseconds(200);
      // The provider runs after this function has returned, so the text needs shared ownership to
      // outlive the call.
      auto text = std::make_shared<std::string>(std::move(body));
      // The size given here is announced as the content length. The library then calls the
      // provider with a growing offset until that many bytes are sent or it returns false.
      res.set_content_provider(text->size(), kJson,
                               [this, text, every](size_t offset, size_t, httplib::DataSink& sink) {
                                 // One byte per period until the whole answer went, the client gave
                                 // up or the server stops.
                                 if (!stopSignal_.waitFor(every)) return false;
                                 return sink.write(text->data() + offset, 1);
                               });
      return;
    }
    case FaultKind::Truncated: {
      auto text = std::make_shared<std::string>(std::move(body));
      res.set_content_provider(text->size(), kJson,
                               [text](size_t offset, size_t, httplib::DataSink& sink) {
                                 // Half the announced body, then the connection is dropped.
                                 if (offset > 0) return false;
                                 return sink.write(text->data(), text->size() / 2);
                               });
      return;
    }
    case FaultKind::RedirectLoop:
      res.status = 307;  // keeps the method and body, so the client asks the same thing again
      // The target includes the query, so the repeated request is the same in every part and is
      // redirected again while the fault lasts.
      res.set_header("Location", req.target);
      res.set_content("", "text/plain");
      return;
    default:
      return;
  }
}

void StandinServer::routeFiles() {
  http_.Get(R"(/images/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto png = images_->png(req.matches[1]);
    if (!png) {
      res.status = 404;
      res.set_content("no such picture", "text/plain");
      return;
    }
    // Clients may reuse a picture for an hour without asking again.
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(*png, "image/png");
  });
  http_.Get("/downloads/zelvora_vantorq.zip",
            [this](const httplib::Request&, httplib::Response& res) {
              res.set_header("Content-Disposition", "attachment; filename=\"zelvora_vantorq.zip\"");
              res.set_content(service_->updateArchive(), "application/zip");
            });
  http_.Get("/", [](const httplib::Request&, httplib::Response& res) {
    std::string text =
        "competition-standin\n\nService endpoints (POST, form-encoded, with "
        "?app_id=…&app_secret=…&language=…):\n";
    for (const auto& name : CompetitionService::endpoints()) text += "  /api.php/" + name + "\n";
    text +=
        "\nPictures: /images/…   Update archive: /downloads/zelvora_vantorq.zip\n"
        "Admin: GET /admin/state; POST /admin/fault, /admin/confirm-login, /admin/login,\n"
        "       /admin/live, /admin/live/step, /admin/update, /admin/reset\n";
    res.set_content(text, "text/plain; charset=utf-8");
  });
  http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Runs for error statuses in general, so it fills in empty bodies alone and leaves the JSON
    // errors and injected fault texts untouched.
    if (res.body.empty()) res.set_content("not found", "text/plain");
  });
}

void StandinServer::routeAdmin() {
  // The server binds loopback only; the admin calls check the peer all the same.
  http_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // Runs before routing for each request; other paths go on to their normal handlers, and a
    // refused one ends here.
    if (req.path.rfind("/admin/", 0) == 0 && !isLoopback(req.remote_addr)) {
      adminError(res, 403, "admin calls are served on loopback only");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_.Get("/admin/state", [this](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, service_->state());
  });
  http_.Post("/admin/fault", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string endpoint = req.get_param_value("endpoint");
    // "*" is let through as the name for all endpoints; otherwise a mistyped name would set a
    // fault that no request meets.
    if (endpoint != "*" && !CompetitionService::isEndpoint(endpoint)) {
      return adminError(res, 400, "unknown endpoint '" + endpoint + "'");
    }
    const auto kind = faultKindFromName(req.get_param_value("kind"));
    if (!kind) return adminError(res, 400, "unknown fault kind");
    std::optional<long long> ms, code, count;
    if (!intParam(req, "ms", 0, 600000, ms) || !intParam(req, "code", INT32_MIN, INT32_MAX, code) ||
        !intParam(req, "count", -1, INT32_MAX, count)) {
      return adminError(res, 400, "ms, code and count must be integers in range");
    }
    if (*kind == FaultKind::Latency && !ms) return adminError(res, 400, "latency needs ms");
    // In a service answer 200 stands for success, so it could not act as a fault.
    if (code && *code == 200)
      return adminError(res, 400, "a code fault needs a code other than 200");
    Fault fault;
    fault.kind = *kind;
    // Without ms the latency is 0, which a trickle later replaces with its own period; a latency
    // fault without ms was refused above.
    fault.latency = std::chrono::milliseconds(ms.value_or(0));
    fault.code = static_cast<int>(code.value_or(500));
    fault.msg = req.get_param_value("msg");
    // A missing count becomes -1, which is also the lowest value a caller may send.
    fault.remaining = static_cast<int>(count.value_or(-1));
    fault.field = req.get_param_value("field");
    service_->setFault(endpoint, fault);
    sendJson(res, 200, {{"ok", true}});
  });
  http_.Post("/admin/confirm-login", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> id;
    if (!intParam(req, "id", 0, INT32_MAX, id)) return adminError(res, 400, "id must be a number");
    // No id is passed on as -1. A caller cannot send that value, because intParam starts at 0. The
    // reply names the attempt the service confirmed.
    const int confirmed = service_->confirmLogin(id ? static_cast<int>(*id) : -1);
    if (confirmed < 0) return adminError(res, 404, "no such login attempt");
    sendJson(res, 200, {{"ok", true}, {"id", confirmed}});
  });
  http_.Post("/admin/login", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> after;
    std::optional<bool> refused, closed;
    if (!intParam(req, "confirm_after", 0, 1000000, after) || !flagParam(req, "refused", refused) ||
        !flagParam(req, "closed", closed)) {
      return adminError(res, 400, "confirm_after is a number, refused and closed are 0 or 1");
    }
    // Parameters left out travel as empty optionals, apart from an explicit 0, so one setting can
    // be sent without naming the others.
    service_->changeLogin(after ? std::optional<int>(static_cast<int>(*after)) : std::nullopt,
                          refused, closed);
    sendJson(res, 200, {{"ok", true}});
  });
  http_.Post("/admin/live/step", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<long long> count;
    if (!intParam(req, "count", 1, 1000, count)) return adminError(res, 400, "count is 1 to 1000");
    sendJson(res, 200,
             {{"ok", true}, {"step", service_->liveStep(static_cast<int>(count.value_or(1)))}});
  });
  http_.Post("/admin/live", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<bool> on;
    // The flag is required here: flagParam accepts a missing one, so the second test has to catch
    // it.
    if (!flagParam(req, "on", on) || !on) return adminError(res, 400, "on must be 0 or 1");
    service_->setLive(*on);
    sendJson(res, 200, {{"ok", true}});
  });
  http_.Post("/admin/update", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string version = req.get_param_value("version");
    std::optional<bool> forced;
    // A missing version reads as an empty text, which isVersionText refuses.
    if (!isVersionText(version) || !flagParam(req, "forced", forced)) {
      return adminError(res, 400, "version is numbers joined by '.', forced is 0 or 1");
    }
    // Leaving out "forced" sends false, so a new version announced without it is not forced even
    // if the one before was.
    service_->setUpdate(version, forced.value_or(false));
    sendJson(res, 200, {{"ok", true}});
  });
  http_.Post("/admin/reset", [this](const httplib::Request&, httplib::Response& res) {
    service_->reset();
    sendJson(res, 200, {{"ok", true}});
  });
}

}  // namespace standin
