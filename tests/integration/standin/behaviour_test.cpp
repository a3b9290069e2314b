// What the stand-in does over time and on command: login confirmation, injected faults, live
// mode, the announced update, and how the process starts and stops.
#include <chrono>

#include "support/standin_suite.h"

namespace zv::integration {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A time given as a number or as a text holding one.
double timeOf(const json& value) {
  return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

class StandinBehaviour : public StandinSuite {
 protected:
  int startLogin() {
    const json answer = call("loginQrcode", {{"login_source", "Mac"}});
    return std::stoi(answer["data"]["id"].get<std::string>());
  }
  json poll(int id) { return call("queryLoginQrcode", {{"id", std::to_string(id)}}); }
  json allParticipants() { return call("competitionUserAll", {{"competition_id", "42"}}); }
  json match() { return call("competitionGetMatch", {{"competition_id", "42"}})["data"]; }
};

// Catches a login that confirms too early, never, or without a token.
TEST_F(StandinBehaviour, LoginConfirmsAfterTheConfiguredPolls) {
  ASSERT_TRUE(standin().setLogin(3, false, false));
  const int id = startLogin();
  for (int i = 1; i <= 2; ++i) {
    const json waiting = poll(id);
    EXPECT_NE(waiting["code"], 200) << "poll " << i;
    EXPECT_FALSE(waiting["msg"].get<std::string>().empty());
  }
  const json confirmed = poll(id);
  ASSERT_EQ(confirmed["code"], 200);
  EXPECT_EQ(confirmed["data"]["is_create_competition"], 1);
  EXPECT_TRUE(confirmed["data"]["token"].is_string());
  EXPECT_FALSE(confirmed["data"]["token"].get<std::string>().empty());
  // A second attempt has its own count.
  EXPECT_NE(poll(startLogin())["code"], 200);
}

// Catches an admin confirmation that is ignored or lands on the wrong attempt, and refused or
// closed logins that still let the operator in.
TEST_F(StandinBehaviour, LoginByAdminCallRefusedOrClosed) {
  ASSERT_TRUE(standin().setLogin(0, false, false));
  const int first = startLogin();
  const int second = startLogin();
  for (int i = 0; i < 5; ++i) EXPECT_NE(poll(second)["code"], 200);
  ASSERT_TRUE(standin().confirmLogin(first));
  EXPECT_NE(poll(second)["code"], 200);
  EXPECT_EQ(poll(first)["code"], 200);
  ASSERT_TRUE(standin().confirmLogin());  // the latest attempt
  EXPECT_EQ(poll(second)["code"], 200);
  EXPECT_FALSE(standin().confirmLogin(999999));

  ASSERT_TRUE(standin().setLogin(1, true, true));
  const json refused = poll(startLogin());
  ASSERT_EQ(refused["code"], 200);
  EXPECT_EQ(refused["data"]["is_create_competition"], 0);
  const json config = call("getConfigAll", {{"name", "gp_login"}});
  EXPECT_EQ(json::parse(config["data"].get<std::string>())["allowLogin"], "0");

  StandinProcess atStart(
      {"--login-refused", "--login-closed", "--login-confirm-after", "1", "--quiet"});
  ASSERT_TRUE(atStart.started()) << atStart.error();
  const json attempt = jsonOf(atStart.callService("loginQrcode", {{"login_source", "Mac"}}));
  const json polled = jsonOf(
      atStart.callService("queryLoginQrcode", {{"id", attempt["data"]["id"].get<std::string>()}}));
  EXPECT_EQ(polled["data"]["is_create_competition"], 0);
  const json closed = jsonOf(atStart.callService("getConfigAll", {{"name", "gp_login"}}));
  EXPECT_EQ(json::parse(closed["data"].get<std::string>())["allowLogin"], "0");
}

// Catches fault kinds that do not produce what a client must cope with, faults that leak to
// other endpoints, and counted faults that never end.
TEST_F(StandinBehaviour, FaultsInjectedByAdminCall) {
  const FormFields form{{"competition_id", "42"}};
  ASSERT_TRUE(standin().setFault("competitionUserAll", "http500", FaultArgs().withCount(2)));
  EXPECT_EQ(standin().callService("competitionUserAll", form).status, 500);
  EXPECT_EQ(jsonOf(standin().callService("competitionUserTop", form))["code"], 200);
  EXPECT_EQ(standin().callService("competitionUserAll", form).status, 500);
  EXPECT_EQ(jsonOf(standin().callService("competitionUserAll", form))["code"], 200);
  EXPECT_EQ(standin().requestCount("competitionUserAll"), 3);

  ASSERT_TRUE(standin().setFault("competitionGetMatch", "malformed"));
  const HttpReply malformed = standin().callService("competitionGetMatch", form);
  EXPECT_EQ(malformed.status, 200);
  EXPECT_TRUE(jsonOf(malformed).is_discarded()) << malformed.body;

  ASSERT_TRUE(standin().setFault("*", "code", FaultArgs().withCode(503, "维护中")));
  const json coded = call("getConfigAll", {{"name", "gp_login"}});
  EXPECT_EQ(coded["code"], 503);
  EXPECT_EQ(coded["msg"], "维护中");
  EXPECT_TRUE(jsonOf(standin().callService("competitionGetMatch", form)).is_discarded())
      << "an endpoint's own fault wins over the one for every endpoint";

  ASSERT_TRUE(standin().setFault("competitionUserTop", "latency", FaultArgs().withMs(3000)));
  EXPECT_EQ(
      standin().callService("competitionUserTop", form, kAppId, kAppSecret, "zh", 100ms).status, 0)
      << "no answer can arrive before the added delay";

  EXPECT_FALSE(standin().setFault("competitionUserAlll", "http500"));
  EXPECT_FALSE(standin().setFault("competitionUserAll", "explode"));
}

// Catches wrong-type answers that are still well-typed, or spoil the wrong place.
TEST_F(StandinBehaviour, WrongTypesSpoilTheFieldsAsked) {
  ASSERT_TRUE(standin().setFault("competitionUserAll", "wrongtypes"));
  const json list = allParticipants()["data"]["list"];
  EXPECT_TRUE(list[0]["uids"].is_null());
  EXPECT_EQ(list[1]["score1"], "abc");

  ASSERT_TRUE(
      standin().setFault("competitionUserTop", "wrongtypes", FaultArgs().withField("score")));
  const json top = call("competitionUserTop", {{"competition_id", "42"}})["data"]["list"];
  EXPECT_FALSE(top[0]["uids"].is_null());
  EXPECT_EQ(top[1]["score"], "abc");

  ASSERT_TRUE(
      standin().setFault("competitionGetMatch", "wrongtypes", FaultArgs().withField("contest")));
  const json data = match();
  int withoutContest = 0;
  for (const char* stage : {"sss", "ss", "s", "a", "b", "c"}) {
    for (const json& e : data[stage]) withoutContest += e.contains("contest") ? 0 : 1;
  }
  EXPECT_EQ(withoutContest, 1);
  EXPECT_FALSE(data["audition"][0]["uids"].is_null());
}

// Catches a hang that answers, one that blocks the rest of the server, and a process that
// cannot stop while a request is held.
TEST_F(StandinBehaviour, HangHoldsTheRequestButNotTheServerNorItsStop) {
  StandinProcess held({"--fault", "competitionUserAll:hang", "--quiet"});
  ASSERT_TRUE(held.started()) << held.error();
  const HttpReply hung = held.callService("competitionUserAll", {{"competition_id", "42"}}, kAppId,
                                          kAppSecret, "zh", 200ms);
  EXPECT_EQ(hung.status, 0) << hung.body;
  EXPECT_EQ(jsonOf(held.callService("competitionUserTop", {{"competition_id", "42"}}))["code"],
            200);
  EXPECT_EQ(held.stop(), 0) << "SIGTERM ends the process cleanly even with a held request";
}

// Catches a live mode that changes nothing, is not repeatable, or fills the bracket out of
// order.
TEST_F(StandinBehaviour, LiveStepsChangeTimesAndFillTheBracketHeatByHeat) {
  const json before = allParticipants()["data"]["list"];
  ASSERT_TRUE(standin().liveStep());
  const json after = allParticipants()["data"]["list"];
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i]["nickname"], after[i]["nickname"]);
    if (timeOf(before[i]["score2"]) != timeOf(after[i]["score2"])) ++changed;
  }
  EXPECT_GE(changed, 1);
  EXPECT_EQ(jsonOf(standin().get("/admin/state"))["live"]["clocked"], false)
      << "steps by hand are not mixed with clock steps";
  const json first = match();
  EXPECT_EQ(first["audition"].size(), 27u);
  EXPECT_EQ(first["c"].size(), 3u) << "one heat per step";
  EXPECT_EQ(first["b"].size(), 0u);

  ASSERT_TRUE(standin().liveStep(6));
  const json seven = match();
  EXPECT_EQ(seven["c"].size(), 18u);
  EXPECT_EQ(seven["b"].size(), 3u);
  ASSERT_TRUE(standin().liveStep(100));
  const json full = match();
  EXPECT_EQ(full["sss"].size(), 3u);
  EXPECT_EQ(full["a"].size(), 8u);

  // The same steps give the same answers in another process.
  StandinProcess twin({"--quiet"});
  ASSERT_TRUE(twin.started()) << twin.error();
  ASSERT_TRUE(twin.liveStep(107));
  const auto topOf = [](const StandinProcess& s) {
    std::vector<std::pair<std::string, std::string>> ranked;
    const json answer = jsonOf(s.callService("competitionUserTop", {{"competition_id", "42"}}));
    for (const json& e : answer["data"]["list"]) ranked.emplace_back(e["nickname"], e["score"]);
    return ranked;
  };
  EXPECT_EQ(topOf(twin), topOf(standin()));
}

// Catches an update announcement the client cannot act on: wrong keys or types, an archive
// address on another port, or a download without its length.
TEST_F(StandinBehaviour, UpdateAnnouncementPointsAtADownloadableArchive) {
  auto config = [&] {
    return json::parse(
        call("getConfigAll", {{"name", "vantorq_forced_upgrade"}})["data"].get<std::string>());
  };
  const json quiet = config();
  EXPECT_EQ(quiet["appVersion"], "0.9.0") << "the demo is not nagged by default";
  EXPECT_EQ(quiet["forced"], "0");
  for (const char* key : {"updateUrl", "upgradeInfo_zh", "upgradeInfo_en", "contactUs"}) {
    EXPECT_TRUE(quiet[key].is_string()) << key;
  }
  ASSERT_TRUE(standin().setUpdate("1.2.0", true));
  const json forced = config();
  EXPECT_EQ(forced["appVersion"], "1.2.0");
  EXPECT_EQ(forced["forced"], "1");
  const std::string url = forced["updateUrl"];
  const std::string origin = standin().origin().toStdString();
  ASSERT_EQ(url.rfind(origin + "/", 0), 0u) << url;
  const HttpReply archive = standin().get(url.substr(origin.size()));
  ASSERT_EQ(archive.status, 200);
  EXPECT_EQ(archive.header("content-length"), std::to_string(archive.body.size()));
  ASSERT_GT(archive.body.size(), 30u);
  EXPECT_EQ(archive.body.compare(0, 4, "PK\x03\x04"), 0);
  EXPECT_NE(archive.body.find("1.2.0"), std::string::npos);
  // The first entry, "zelvora_vantorq/VERSION", holds "1.2.0\n": its header carries that text's
  // standard CRC-32, or unpacking the update reports it damaged.
  const auto byte = [&](size_t i) { return std::uint32_t(std::uint8_t(archive.body[i])); };
  EXPECT_EQ(byte(14) | byte(15) << 8 | byte(16) << 16 | byte(17) << 24, 0x577760e3u);

  StandinProcess atStart({"--update-version", "2.0.1", "--update-forced", "--quiet"});
  ASSERT_TRUE(atStart.started()) << atStart.error();
  const json announced = json::parse(
      jsonOf(atStart.callService("getConfigAll", {{"name", "vantorq_forced_upgrade"}}))["data"]
          .get<std::string>());
  EXPECT_EQ(announced["appVersion"], "2.0.1");
  EXPECT_EQ(announced["forced"], "1");
}

// Catches a reset that leaves faults, live steps or counters behind.
TEST_F(StandinBehaviour, ResetRestoresTheStartUpState) {
  ASSERT_TRUE(standin().setFault("*", "http500"));
  ASSERT_TRUE(standin().liveStep(3));
  ASSERT_TRUE(standin().reset());
  EXPECT_EQ(standin().requestCount("competitionGetMatch"), 0);
  EXPECT_EQ(match()["sss"].size(), 3u);
  EXPECT_EQ(standin().requestCount("competitionGetMatch"), 1);
}

// Catches options that are silently ignored: a bad option must stop the start.
TEST(StandinStart, BadOptionsStopTheStart) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "abc"},
                                               {"--fault", "competitionUserAll:explode"},
                                               {"--update-version", "1..2"},
                                               {"--no-such-option"}}) {
    StandinProcess process(args);
    EXPECT_FALSE(process.started()) << args[0];
    EXPECT_FALSE(process.error().empty());
  }
}

}  // namespace
}  // namespace zv::integration
