/*
 * Answers the competition endpoints in JSON from fixtures, combined with login, live, fault and
 * update state that control calls can change between requests. admit() counts a request and takes
 * its fault; answer() checks the credentials, then dispatches through serve() under the mutex to
 * the handler for the endpoint. Handlers report bad input as an envelope with its own code instead
 * of throwing. serve() and the handlers below it take no lock themselves and rely on answer()
 * holding it.
 */
#include "competition_service.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <climits>
#include <variant>

#include "competition_answers.h"
#include "decimal.h"
#include "update_archive.h"
#include "wrong_types.h"

namespace standin {
namespace {

using nlohmann::json;

struct Text {
  const char* zh;
  const char* en;
};

constexpr Text kBadCredentials{"应用凭证无效", "Invalid app_id or app_secret"};
constexpr Text kNoCompetition{"比赛不存在", "Competition not found"};
constexpr Text kNoAttempt{"登录二维码已失效", "Login QR code unknown or expired"};
constexpr Text kWaiting{"等待手机确认登录", "Waiting for the phone app to confirm"};
constexpr Text kNoConfig{"配置不存在", "Unknown configuration"};
constexpr Text kMissing{"缺少参数 ", "Missing parameter "};
constexpr Text kNotInteger{"参数必须是整数: ", "Parameter must be an integer: "};

json envelope(int code, const std::string& msg, json data) {
  return json{{"code", code}, {"msg", msg}, {"data", std::move(data)}};
}

// The detail is appended to the chosen text and "data" is null: code 400 with kMissing and "id"
// gives the message "Missing parameter id".
json failure(int code, const Text& text, bool chinese, const std::string& detail = "") {
  return envelope(code, (chinese ? text.zh : text.en) + detail, nullptr);
}

json success(json data) {
  return envelope(200, "success", std::move(data));
}

// Keeps an absent parameter (nullopt) apart from one sent with an empty value.
std::optional<std::string> param(const Params& params, const std::string& name) {
  const auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

// The integer parameter `name`: its value, or the failure answer to give.
std::variant<long long, json> integerParam(const Params& params, const std::string& name,
                                           bool chinese) {
  const auto text = param(params, name);
  if (!text) return failure(400, kMissing, chinese, name);
  const auto value = parseDecimal<long long>(*text);
  if (!value) return failure(400, kNotInteger, chinese, name);
  return *value;
}

}  // namespace

// The options are kept whole because reset() returns to them later. Calling resetLocked() without
// the mutex is fine here, as no other thread can hold the object yet.
CompetitionService::CompetitionService(const Options& options, FixtureStore fixtures,
                                       std::string origin)
    : options_(options), fixtures_(std::move(fixtures)), origin_(std::move(origin)) {
  resetLocked();
}

const std::vector<std::string>& CompetitionService::endpoints() {
  static const std::vector<std::string> names{
      "competitionDetail", "competitionUserAll", "competitionUserTop", "competitionGetMatch",
      "loginQrcode",       "queryLoginQrcode",   "getConfigAll"};
  return names;
}

bool CompetitionService::isEndpoint(const std::string& name) {
  const auto& names = endpoints();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Outside the constructor the caller must hold the mutex. Faults, logins, live mode, the update
// and the request counts go back to the start options; the fixtures are not touched.
void CompetitionService::resetLocked() {
  faults_.clear();
  for (const std::string& faultText : options_.faults) {
    std::string error;
    // A text that does not parse sets no fault, and the remaining ones are still applied.
    if (const auto parsed = parseFaultSpec(faultText, error))
      faults_.set(parsed->first, parsed->second);
  }
  login_.clear();
  login_.settings() =
      LoginSettings{options_.loginConfirmAfterPolls, options_.loginRefused, options_.loginClosed};
  live_.setEnabled(options_.live);
  liveClocked_ = options_.live;
  updateVersion_ = options_.updateVersion;
  updateForced_ = options_.updateForced;
  requests_.clear();
}

// Counts the request before its credentials are looked at, so requests that answer() refuses with
// 401 can appear in the counts too.
std::optional<Fault> CompetitionService::admit(const std::string& endpoint) {
  std::lock_guard lock(mutex_);
  ++requests_[endpoint];
  return faults_.take(endpoint);
}

json CompetitionService::answer(const std::string& endpoint, const Params& query,
                                const Params& form, bool spoil, const std::string& spoilField) {
  // Only the exact value "zh" selects Chinese; any other or absent language gives English.
  const bool chinese = param(query, "language").value_or("") == "zh";
  // Credentials come from the query, while the handlers read their parameters from the form. The
  // options are read without the lock because the code here sets them only in the constructor.
  if (param(query, "app_id") != options_.appId ||
      param(query, "app_secret") != options_.appSecret) {
    return failure(401, kBadCredentials, chinese);
  }
  json out;
  {
    // The lock covers serve() alone; the spoiling below works on this call's own answer and needs
    // no shared state.
    std::lock_guard lock(mutex_);
    out = serve(endpoint, form, chinese);
  }
  // Only full successes are spoiled. Failures and the 202 of a waiting login go out unchanged.
  if (spoil && out["code"] == 200) spoilWithWrongTypes(endpoint, out, spoilField);
  return out;
}

// Any name not matched here goes to competitionAnswer(), which ends by treating it as
// competitionGetMatch. Unknown names must therefore be turned away with isEndpoint() beforehand.
json CompetitionService::serve(const std::string& endpoint, const Params& form, bool chinese) {
  if (endpoint == "loginQrcode") {
    // The id is sent as text: attempt 7 gives "id" "7" and a picture path ending in
    // "/images/qrcode/7.png".
    const int id = login_.start();
    return success({{"qrcode", origin_ + "/images/qrcode/" + std::to_string(id) + ".png"},
                    {"id", std::to_string(id)}});
  }
  if (endpoint == "queryLoginQrcode") return loginPoll(form, chinese);
  if (endpoint == "getConfigAll") return configAnswer(form, chinese);
  return competitionAnswer(endpoint, form, chinese);
}

json CompetitionService::competitionAnswer(const std::string& endpoint, const Params& form,
                                           bool chinese) {
  const Competition* competition = nullptr;
  if (endpoint == "competitionDetail") {
    // A two-digit number arrives as the competition's own "id", anything else as its "code".
    const bool byId = form.count("id") > 0;
    const auto number = integerParam(form, byId ? "id" : "code", chinese);
    // The variant holds either the number or a finished failure answer, which is passed on as it
    // is.
    if (const json* bad = std::get_if<json>(&number)) return *bad;
    const long long value = std::get<long long>(number);
    competition = byId ? fixtures_.byId(value) : fixtures_.byCode(value);
  } else {
    const auto number = integerParam(form, "competition_id", chinese);
    if (const json* bad = std::get_if<json>(&number)) return *bad;
    competition = fixtures_.byId(std::get<long long>(number));
  }
  if (!competition) return failure(404, kNoCompetition, chinese);
  // Taken once, under the mutex held by answer(), so the whole answer reflects a single live step.
  const LiveView live = live_.view(competition->id);
  if (endpoint == "competitionDetail") return success(detailData(*competition));
  if (endpoint == "competitionUserAll") return success(userAllData(*competition, live));
  if (endpoint == "competitionUserTop") return success(userTopData(*competition, live));
  return success(matchData(*competition, live));
}

json CompetitionService::loginPoll(const Params& form, bool chinese) {
  const auto number = integerParam(form, "id", chinese);
  if (const json* bad = std::get_if<json>(&number)) return *bad;
  const long long id = std::get<long long>(number);
  // Checked before the cast to int: 4294967301 would otherwise narrow to 5 and poll another
  // attempt.
  if (id < 0 || id > INT32_MAX) return failure(404, kNoAttempt, chinese);
  const LoginFlow::Poll poll = login_.poll(static_cast<int>(id));
  switch (poll.state) {
    case LoginFlow::State::Unknown:
      return failure(404, kNoAttempt, chinese);
    case LoginFlow::State::Waiting:
      // Not a success yet: the client keeps polling until the phone app confirms.
      return envelope(202, chinese ? kWaiting.zh : kWaiting.en, json{{"status", "waiting"}});
    case LoginFlow::State::Confirmed:
      break;
  }
  return success({{"status", "confirmed"},
                  {"is_create_competition", poll.mayCreateCompetition ? 1 : 0},
                  {"token", poll.token}});
}

json CompetitionService::configAnswer(const Params& form, bool chinese) {
  // An absent name becomes an empty one, which matches no configuration and ends in the 404 below.
  const std::string name = param(form, "name").value_or("");
  json config;
  if (name == "gp_login") {
    config = {{"allowLogin", login_.settings().closed ? "0" : "1"}};
  } else if (name == "vantorq_forced_upgrade") {
    // What the download will be, so the client can check the archive it gets.
    const std::string archive = makeUpdateArchive(updateVersion_);
    // The archive is built here just to measure and hash it. updateArchive() builds it from the
    // same version, so size and hash describe the download as long as the same version gives the
    // same bytes.
    const QByteArray sha =
        QCryptographicHash::hash(QByteArray::fromStdString(archive), QCryptographicHash::Sha256)
            .toHex();
    // The size is a JSON number, but the forced flag is the text "0" or "1", like allowLogin
    // above.
    config = {{"appVersion", updateVersion_},
              {"updateSize", archive.size()},
              {"updateSha256", sha.toStdString()},
              {"forced", updateForced_ ? "1" : "0"},
              {"updateUrl", origin_ + "/downloads/zelvora_vantorq.zip"},
              {"iosUrl", ""},
              {"upgradeInfo_zh", "更稳定的计时与更流畅的看板。"},
              {"upgradeInfo_en", "Steadier timing and smoother boards."},
              {"contactUs", "Venue support desk"}};
  } else {
    return failure(404, kNoConfig, chinese);
  }
  // The configuration travels as a JSON text inside "data".
  return success(config.dump());
}

void CompetitionService::setFault(const std::string& endpoint, const Fault& fault) {
  std::lock_guard lock(mutex_);
  faults_.set(endpoint, fault);
}

int CompetitionService::confirmLogin(int id) {
  std::lock_guard lock(mutex_);
  return login_.confirm(id);
}

// An empty optional leaves its setting as it is, so one can be changed without knowing the others.
void CompetitionService::changeLogin(std::optional<int> confirmAfterPolls,
                                     std::optional<bool> refused, std::optional<bool> closed) {
  std::lock_guard lock(mutex_);
  LoginSettings& s = login_.settings();
  if (confirmAfterPolls) s.confirmAfterPolls = *confirmAfterPolls;
  if (refused) s.refused = *refused;
  if (closed) s.closed = *closed;
}

int CompetitionService::liveStep(int count) {
  std::lock_guard lock(mutex_);
  // A manual step made while live mode is off also clears the clocked flag, so if stepping turns
  // live mode on, clockTick() does not advance it as well. This happens even when count is 0.
  if (!live_.enabled()) liveClocked_ = false;
  for (int i = 0; i < count; ++i) live_.step(fixtures_);
  return live_.steps();
}

// Turning live mode on this way also hands it to the clock; turning it off clears both flags.
void CompetitionService::setLive(bool on) {
  std::lock_guard lock(mutex_);
  live_.setEnabled(on);
  liveClocked_ = on;
}

void CompetitionService::clockTick() {
  std::lock_guard lock(mutex_);
  // Both flags are needed: live mode that is on but not clocked moves only through liveStep().
  if (live_.enabled() && liveClocked_) live_.step(fixtures_);
}

void CompetitionService::setUpdate(const std::string& version, bool forced) {
  // Version and flag change under one lock, so a configuration answer cannot pair the new version
  // with the old flag.
  std::lock_guard lock(mutex_);
  updateVersion_ = version;
  updateForced_ = forced;
}

void CompetitionService::reset() {
  // The mutex is taken here because resetLocked() does not take it.
  std::lock_guard lock(mutex_);
  resetLocked();
}

json CompetitionService::state() const {
  // One lock for the whole report, so counts, faults, login and live state belong to the same
  // moment.
  std::lock_guard lock(mutex_);
  json competitions = json::array();
  for (const Competition& c : fixtures_.competitions()) {
    competitions.push_back({{"id", c.id},
                            {"code", c.code},
                            {"fpv_type", c.detail.value("fpv_type", 0)},
                            {"participants", c.participants.size()}});
  }
  return {
      {"requests", requests_},
      {"faults", faults_.describe()},
      {"login", login_.describe()},
      {"live", {{"enabled", live_.enabled()}, {"clocked", liveClocked_}, {"steps", live_.steps()}}},
      {"update", {{"version", updateVersion_}, {"forced", updateForced_}}},
      {"competitions", competitions}};
}

std::string CompetitionService::loginQrText(int id) const {
  std::lock_guard lock(mutex_);
  return login_.qrText(id);
}

std::string CompetitionService::updateArchive() const {
  // Uses the version current at the time of the download. A configuration fetched before
  // setUpdate() changed the version still describes the earlier archive, so its size and hash may
  // not match.
  std::lock_guard lock(mutex_);
  return makeUpdateArchive(updateVersion_);
}

}  // namespace standin
